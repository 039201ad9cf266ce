// Pages in document order, each built in full: the page-tree walk, or, when the walk yields no
// page at all, every page dictionary found among the document's objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/labels.hpp"
#include "core/document/page.hpp"
#include "core/document/page_tree.hpp"
#include "core/error/error.hpp"

namespace veltrin {

// Borrows the document and must not outlive it; used by one thread at a time.
class PageIterator {
 public:
  explicit PageIterator(const PDFDocument& doc);

  // The next page, or a failure for that position (the iteration goes on after it), or nothing
  // at the end; once ended it stays ended.
  std::optional<Result<PDFPage>> next();
  // The next label text; absent without labels or once they are used up.
  std::optional<std::string> get_next_label();

  bool fallback_mode() const { return fallback_mode_; }

 private:
  std::optional<Result<PDFPage>> next_fallback();

  const PDFDocument* doc_;
  std::optional<PageTreeWalk> walk_;
  std::optional<PageLabels> labels_;
  bool fallback_mode_ = false;
  std::vector<std::uint32_t> fallback_objids_;
  std::size_t fallback_idx_ = 0;
  bool pages_yielded_ = false;
};

}  // namespace veltrin
