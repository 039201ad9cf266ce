// The bytes an image export run may write and decode (limits::kMaxImageExportBytes), counted for
// one run or, by a writer that outlives many documents, for each document apart, with what the
// run remembers of the images it exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/error/error.hpp"
#include "core/image/export_memo.hpp"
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

// One document's export: its byte budget and the exports it remembers.
struct DocumentExport {
  explicit DocumentExport(std::uint64_t limit = limits::kMaxImageExportBytes,
                          std::size_t memo_entries = limits::kImageExportMemoEntries)
      : budget(limit), memo(memo_entries) {}

  ImageBudget budget;
  ExportMemo memo;
};

// One export per document, and one for images that come from no document (which remembers
// nothing: its streams may come from anywhere). A document is known by its address while it
// lives; a document that takes the place of one that is gone starts afresh. Not thread-safe: its
// owner serialises the calls.
class DocumentExports {
 public:
  explicit DocumentExports(std::uint64_t limit = limits::kMaxImageExportBytes,
                           std::size_t memo_entries = limits::kImageExportMemoEntries)
      : limit_(limit), memo_entries_(memo_entries), detached_(limit, 0) {}

  // The export of `doc`; null stands for no document.
  DocumentExport& for_document(const std::shared_ptr<const PDFDocument>& doc);
  // Every count restarted and every export forgotten, with `limit` bytes each from now on.
  void reset(std::uint64_t limit);
  // Documents remembered, gone ones included until they are swept out.
  std::size_t size() const { return exports_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const PDFDocument> doc;
    DocumentExport state;
  };

  std::uint64_t limit_;
  std::size_t memo_entries_;
  DocumentExport detached_;
  std::unordered_map<const PDFDocument*, Entry> exports_;
  // Entries of documents that are gone are dropped once the map has doubled since the last look.
  std::size_t sweep_at_ = 64;
};

}  // namespace veltrin
