/*
 * Counts the bytes an image export may use against a limit, and keeps one export state per
 * document, keyed by address and tied to a weak pointer so a new document at a dead one's address
 * starts fresh.
 */
#include "core/image/image_budget.hpp"

#include <algorithm>
#include <string>

namespace veltrin {

Result<void> ImageBudget::take(std::uint64_t size) {
  // A size equal to what remains is accepted; used_ never exceeds limit_, so the subtraction
  // cannot wrap.
  if (!spent_ && size <= limit_ - used_) {
    used_ += size;
    return {};
  }
  spent_ = true;
  return fail(PdfError::invalid_argument("image export budget of " + std::to_string(limit_) +
                                         " bytes used up"));
}

DocumentExport& DocumentExports::for_document(const std::shared_ptr<const PDFDocument>& doc) {
  if (doc == nullptr) return detached_;
  auto [it, added] =
      exports_.try_emplace(doc.get(), Entry{doc, DocumentExport(limit_, memo_entries_)});
  if (!added && it->second.doc.expired()) {
    it->second = Entry{doc, DocumentExport(limit_, memo_entries_)};
  }
  // Sweeping erases entries, so the iterator is looked up again; with 10 live entries left, the
  // next sweep waits for 64.
  if (added && exports_.size() >= sweep_at_) {
    std::erase_if(exports_, [](const auto& entry) { return entry.second.doc.expired(); });
    sweep_at_ = std::max<std::size_t>(64, 2 * exports_.size());
    it = exports_.find(doc.get());
  }
  return it->second.state;
}

void DocumentExports::reset(std::uint64_t limit) {
  limit_ = limit;
  detached_ = DocumentExport(limit, 0);
  exports_.clear();
  sweep_at_ = 64;
}

}  // namespace veltrin
