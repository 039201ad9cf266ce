/*
 * Builds the flat page index and reads media boxes from it. create tries the page tree first and,
 * only when it gives no page, falls back to the objects the document lists that fallback_page
 * accepts, pairing each page in order with the next label from a labels iterator.
 */
#include "core/document/page_index.hpp"

#include <string>
#include <utility>

#include "core/document/page.hpp"

namespace veltrin {

std::optional<PageLabels> PageIndex::labels_iter(const PDFDocument& doc) {
  // A failure to read the labels is dropped, and the pages are then indexed without labels.
  auto labels = doc.get_page_labels();
  if (!labels) return std::nullopt;
  return std::move(*labels);
}

std::optional<std::string> PageIndex::next_label(std::optional<PageLabels>& labels) {
  if (!labels) return std::nullopt;
  return labels->next();
}

PageIndex PageIndex::create(const PDFDocument& doc) {
  PageIndex index;
  if (auto walk = PageTreeWalk::start(doc)) {
    auto labels = labels_iter(doc);
    while (auto found = walk->next(doc)) {
      index.pages.push_back(PageRef{found->objid, std::move(found->inherited), next_label(labels)});
    }
  }
  if (!index.pages.empty()) return index;
  // A new iterator, so the scanned pages start from the first label.
  auto labels = labels_iter(doc);
  for (std::uint32_t objid : doc.get_objids()) {
    if (fallback_page(doc, objid)) {
      index.pages.push_back(PageRef{objid, nullptr, next_label(labels)});
    }
  }
  return index;
}

Result<std::vector<Rect>> PageIndex::mediaboxes(const PDFDocument& doc) const {
  std::vector<Rect> out;
  out.reserve(pages.size());
  for (std::size_t idx = 0; idx < pages.size(); ++idx) {
    const PageRef& ref = pages[idx];
    auto object = doc.getobj_shared(ref.objid);
    if (!object) return fail(std::move(object.error()));
    const PDFDict* dict = (*object)->dict_if();
    if (dict == nullptr) return fail(PdfError::syntax("Page object missing dict"));
    std::optional<Rect> box;
    // A page's own MediaBox is used even when malformed; the inherited one is then not tried and
    // the whole call fails.
    if (const PDFObject* own = dict_get(*dict, "MediaBox")) {
      box = PDFPage::parse_box_obj(*own, doc);
    } else if (ref.inherited) {
      if (auto inherited = ref.inherited->resolve_mediabox()) {
        box = PDFPage::parse_box_obj(*inherited, doc);
      }
    }
    if (!box) return fail(PdfError::syntax("Page " + std::to_string(idx) + " missing mediabox"));
    out.push_back(*box);
  }
  return out;
}

}  // namespace veltrin
