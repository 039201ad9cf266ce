/*
 * Yields pages from the page-tree walk. Each page's missing inheritable keys are filled from its
 * ancestor chain, and each page is paired with the next page label. If the walk cannot start, or
 * ends before yielding a single page, it scans the document's object numbers in order for page
 * dictionaries instead. Labels are taken one per page returned, in either mode.
 */
#include "core/document/page_iterator.hpp"

#include <utility>

namespace veltrin {

PageIterator::PageIterator(const PDFDocument& doc)
    : doc_(&doc), walk_(PageTreeWalk::start(doc)), fallback_objids_(doc.get_objids()) {
  if (auto labels = doc.get_page_labels()) labels_ = std::move(*labels);
  fallback_mode_ = !walk_.has_value();
}

std::optional<std::string> PageIterator::get_next_label() {
  if (!labels_) return std::nullopt;
  return labels_->next();
}

std::optional<Result<PDFPage>> PageIterator::next() {
  if (!fallback_mode_) {
    if (auto found = walk_->next(*doc_)) {
      // Copied because the found dictionary is shared, so inherited keys go into this page's own
      // attributes.
      PDFDict attrs = *found->object->dict_if();
      InheritedNode::apply_to(*found->inherited, attrs);
      pages_yielded_ = true;
      return PDFPage::from_attrs(found->objid, std::move(attrs), get_next_label(), *doc_);
    }
    // Once the tree has given a page, its end is the end; the object scan runs only when the tree
    // gave none.
    if (pages_yielded_) return std::nullopt;
    // The tree gave nothing: look for page dictionaries among all objects instead.
    fallback_mode_ = true;
    walk_.reset();
  }
  return next_fallback();
}

std::optional<Result<PDFPage>> PageIterator::next_fallback() {
  while (fallback_idx_ < fallback_objids_.size()) {
    const std::uint32_t objid = fallback_objids_[fallback_idx_++];
    if (SharedObject page = fallback_page(*doc_, objid)) {
      return PDFPage::from_attrs(objid, *page->dict_if(), get_next_label(), *doc_);
    }
  }
  return std::nullopt;
}

}  // namespace veltrin
