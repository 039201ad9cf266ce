// What one document's image export remembers of the image streams it has exported: the file each
// one gave (to be copied when the stream is drawn again) or the failure it met (to be given again
// at once). A page may draw one image thousands of times, through a form or a repeated operator;
// decoding it once is enough. Only a little is kept per stream, never the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error/error.hpp"
#include "core/image/file_out.hpp"
#include "core/limits.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// One export's inputs: the stream object of the document (its number and generation: the same
// object always holds the same dictionary and data) and what the caller says of it.
struct ExportKey {
  std::uint32_t objid = 0;
  std::uint32_t genno = 0;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::int32_t bits = 0;
  std::vector<std::string> colorspace;

  bool operator==(const ExportKey&) const = default;
};

struct ExportKeyHash {
  std::size_t operator()(const ExportKey& key) const noexcept;
};

// The key of an export of `stream`, or nothing when the stream is no object of a document (an
// inline image, or one made by a caller).
std::optional<ExportKey> export_key(const PDFStream& stream, std::optional<std::int32_t> width,
                                    std::optional<std::int32_t> height, std::int32_t bits,
                                    std::span<const std::string_view> colorspace);

// How an earlier export ended: a file (its path, its extension and its stamp) or a failure that
// formed no file name.
struct ExportRecord {
  std::filesystem::path file;
  std::string ext;
  FileStamp stamp;
  std::optional<PdfError> error;
};

// The most recent exports, up to a number of entries; the least recently used goes first.
// Capacity 0 remembers nothing.
class ExportMemo {
 public:
  explicit ExportMemo(std::size_t capacity = limits::kImageExportMemoEntries)
      : capacity_(capacity) {}

  // Null when not remembered; valid until the next put or forget.
  const ExportRecord* find(const ExportKey& key);
  void put(const ExportKey& key, ExportRecord record);
  void forget(const ExportKey& key);
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  using Entry = std::pair<ExportKey, ExportRecord>;
  std::size_t capacity_;
  std::list<Entry> entries_;  // the most recently used first
  std::unordered_map<ExportKey, std::list<Entry>::iterator, ExportKeyHash> index_;
};

// An earlier file, opened for reading while it still is the file export wrote.
class EarlierFile {
 public:
  // Nothing when what stands at `path` does not show `stamp` (which tells files apart only as far
  // as FileStamp can): the caller exports afresh.
  // A link there is not followed, and nothing at the path is waited on.
  static std::optional<EarlierFile> open(const std::filesystem::path& path,
                                         const FileStamp& stamp);
  EarlierFile(EarlierFile&& other) noexcept
      : fd_(other.fd_), path_(std::move(other.path_)), stamp_(other.stamp_) {
    other.fd_ = -1;
  }
  EarlierFile& operator=(EarlierFile&&) = delete;
  ~EarlierFile();

  std::uint64_t size() const { return stamp_.size; }
  // Writes its bytes to a file at `to` (as OutFile::create makes it); nothing when `to` already
  // is this file. Io errors as the file system gives them, naming the file they concern (an
  // input/output error of the earlier file when it became shorter meanwhile).
  Result<void> copy_to(const std::filesystem::path& to) const;

 private:
  EarlierFile(int fd, std::filesystem::path path, const FileStamp& stamp)
      : fd_(fd), path_(std::move(path)), stamp_(stamp) {}
  int fd_;
  std::filesystem::path path_;
  FileStamp stamp_;
};

}  // namespace veltrin
