// Which pages a whole-document call processes: the positions kept by the options' page numbers
// and page limit, in ascending order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/error/error.hpp"

namespace veltrin {

// The keep rule shared by both forms of selection. Positions are offered in ascending order.
class PageSelector {
 public:
  explicit PageSelector(const ExtractOptions& options);

  enum class Verdict { Skip, Keep, Stop };
  // Skip: not among the page numbers. Stop: the page limit is reached (nothing after this
  // position is kept). Keep: counted as kept.
  Verdict offer(std::size_t position);

 private:
  // Sorted and without repetitions; absent keeps every position.
  std::optional<std::vector<std::size_t>> wanted_;
  std::size_t maxpages_;
  std::size_t kept_ = 0;
};

// The page id the whole-document calls give the page at a 0-based position: position + 1,
// held at the largest 32-bit id.
std::int32_t page_id_of(std::size_t position);

// The kept positions among the document's page index, ascending and without repetitions;
// positions at or beyond the page count never appear.
std::vector<std::size_t> build_page_order(const PDFDocument& doc, const ExtractOptions& options);

// The kept pages with their positions, walking the page tree in document order. A failure of a
// kept position fails the whole selection; a failure of a skipped one, or one after the page
// limit was reached, is not looked at.
Result<std::vector<std::pair<std::size_t, PDFPage>>> select_pages(const PDFDocument& doc,
                                                                  const ExtractOptions& options);

}  // namespace veltrin
