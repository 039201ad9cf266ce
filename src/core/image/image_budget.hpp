// The bytes an image export run may write (limits::kMaxImageExportBytes), counted for one run or,
// by a writer that outlives many documents, for each document apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/error/error.hpp"
#include "core/limits.hpp"

namespace veltrin {

class PDFDocument;

// At most `limit` bytes of files in all. Once a file would have passed it, it is spent and every
// later file is refused.
class ImageBudget {
 public:
  explicit ImageBudget(std::uint64_t limit = limits::kMaxImageExportBytes) : limit_(limit) {}

  // Counts a file of `size` bytes; a file that does not fit spends the budget. InvalidArgument
  // "image export budget of {} bytes used up" when refused.
  Result<void> take(std::uint64_t size);
  bool spent() const { return spent_; }
  std::uint64_t used() const { return used_; }
  std::uint64_t limit() const { return limit_; }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
  bool spent_ = false;
};

// One budget per document, and one for images that come from no document. A document is known
// by its address while it lives; a document that takes the place of one that is gone starts
// afresh. Not thread-safe: its owner serialises the calls.
class DocumentImageBudgets {
 public:
  explicit DocumentImageBudgets(std::uint64_t limit = limits::kMaxImageExportBytes)
      : limit_(limit), detached_(limit) {}

  // The budget of `doc`; null stands for no document.
  ImageBudget& for_document(const std::shared_ptr<const PDFDocument>& doc);
  // Every count restarted, with `limit` bytes each from now on.
  void reset(std::uint64_t limit);
  // Documents remembered, gone ones included until they are swept out.
  std::size_t size() const { return budgets_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const PDFDocument> doc;
    ImageBudget budget;
  };

  std::uint64_t limit_;
  ImageBudget detached_;
  std::unordered_map<const PDFDocument*, Entry> budgets_;
  // Entries of documents that are gone are dropped once the map has doubled since the last look.
  std::size_t sweep_at_ = 64;
};

}  // namespace veltrin
