// The flat page index: one entry per page in page order, built once per document, so that pages
// can be fetched by position (from parallel workers too) without walking the tree again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/labels.hpp"
#include "core/document/page_tree.hpp"
#include "core/error/error.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

struct PageRef {
  std::uint32_t objid = 0;
  // The node of the page's parent in the tree; absent for pages found by the whole-file scan.
  InheritedNode::Ptr inherited;
  std::optional<std::string> label;
};

struct PageIndex {
  std::vector<PageRef> pages;

  // Walks the tree (or, when it yields no page, scans the whole file); builds no page and never
  // fails.
  static PageIndex create(const PDFDocument& doc);

  std::size_t len() const { return pages.size(); }

  // The media box of every page in order, own or inherited. Fails with "Page {} missing mediabox"
  // (0-based position) at the first page without one.
  Result<std::vector<Rect>> mediaboxes(const PDFDocument& doc) const;

  // The document's labels, absent when it has none usable.
  static std::optional<PageLabels> labels_iter(const PDFDocument& doc);
  static std::optional<std::string> next_label(std::optional<PageLabels>& labels);
};

}  // namespace veltrin
