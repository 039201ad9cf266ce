/*
 * Keeps a bounded, most-recently-used memo of earlier image exports and reopens their files for
 * copying. ExportKeyHash mixes every field of an ExportKey. ExportMemo pairs a list ordered by use
 * with a hash map from key to list node: find and put move an entry to the front, and put evicts
 * from the back. EarlierFile::open checks, through its descriptor, that the file at a path still
 * shows its stamp. copy_to reads that file by offset into an OutFile, which is committed only once
 * every byte has been written.
 */
#include "core/image/export_memo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <system_error>

#include "core/image/file_out.hpp"

namespace veltrin {

namespace {

void mix(std::size_t& seed, std::size_t value) {
  // Folds `value` into `seed` using shifts of the seed itself, so the order of mixing matters: the
  // same values mixed in another order give another hash.
  seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t ExportKeyHash::operator()(const ExportKey& key) const noexcept {
  // On a 64-bit size_t the object number fills the upper half and the generation the lower half.
  std::size_t seed = (std::size_t(key.objid) << 32) | key.genno;
  // An absent size hashes as 0x100000000, outside every 32-bit value, so an absent width hashes
  // apart from a width of 0.
  mix(seed, key.width ? std::size_t(std::uint32_t(*key.width)) : 0x100000000ull);
  mix(seed, key.height ? std::size_t(std::uint32_t(*key.height)) : 0x100000000ull);
  mix(seed, std::size_t(std::uint32_t(key.bits)));
  // Names are mixed in their order, matching the ordered comparison of the vector in operator==.
  for (const std::string& name : key.colorspace) mix(seed, std::hash<std::string>{}(name));
  return seed;
}

std::optional<ExportKey> export_key(const PDFStream& stream, std::optional<std::int32_t> width,
                                    std::optional<std::int32_t> height, std::int32_t bits,
                                    std::span<const std::string_view> colorspace) {
  // A stream with no object number gets no key, so it is never remembered.
  if (!stream.objid) return std::nullopt;
  ExportKey key{*stream.objid, stream.genno.value_or(0), width, height, bits, {}};
  key.colorspace.assign(colorspace.begin(), colorspace.end());
  return key;
}

const ExportRecord* ExportMemo::find(const ExportKey& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // splice relinks the node to the front without invalidating iterators, so the iterators held in
  // index_ stay valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return &it->second->second;
}

void ExportMemo::put(const ExportKey& key, ExportRecord record) {
  if (capacity_ == 0) return;
  if (const auto it = index_.find(key); it != index_.end()) {
    // A key already present keeps its node: the record is replaced, the entry moves to the front,
    // and nothing is evicted.
    it->second->second = std::move(record);
    entries_.splice(entries_.begin(), entries_, it->second);
    return;
  }
  if (entries_.size() >= capacity_) {
    // The key is read from the back node before pop_back destroys it.
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  entries_.emplace_front(key, std::move(record));
  index_.emplace(key, entries_.begin());
}

void ExportMemo::forget(const ExportKey& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return;
  // The list node goes first: erasing the map entry first would lose the iterator it holds.
  entries_.erase(it->second);
  index_.erase(it);
}

std::optional<EarlierFile> EarlierFile::open(const std::filesystem::path& path,
                                             const FileStamp& stamp) {
  // Whatever stands at the path now: the file is known by its descriptor, never by its name. A
  // FIFO opened this way does not wait for a writer, and nothing but the file written is read.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  // The descriptor is owned from here, so each early return below closes it.
  EarlierFile file(fd, path, stamp);
  struct stat st{};
  // Any difference in device, inode, size or modification time gives nothing, and the caller
  // exports afresh.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(stamp_from(st) == stamp)) {
    return std::nullopt;
  }
  return file;
}

EarlierFile::~EarlierFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> EarlierFile::copy_to(const std::filesystem::path& to) const {
  // A name that already is this file (a hard link, a symbolic link to it) holds the copy:
  // writing it would replace the file to be read.
  Result<OutFile> out = OutFile::create_unless(to, stamp_);
  if (!out) return fail(std::move(out.error()));
  if (out->kept()) return {};
  std::array<std::uint8_t, 64 * 1024> buffer;
  std::uint64_t done = 0;
  // Exactly the stamped size is read, at explicit offsets, so the descriptor's position plays no
  // part and bytes appended since are not copied.
  while (done < stamp_.size) {
    const std::size_t want =
        std::size_t(std::min<std::uint64_t>(buffer.size(), stamp_.size - done));
    const ssize_t n = ::pread(fd_, buffer.data(), want, off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error_at(path_));
    }
    // End of file before the stamped size means the file shrank meanwhile.
    if (n == 0) return fail(file_error_at(std::make_error_code(std::errc::io_error), path_));
    if (auto written = out->write_all(ByteView(buffer.data(), std::size_t(n))); !written) {
      // A failed write returns as it is; the OutFile's destructor then removes the partial copy.
      return written;
    }
    done += std::uint64_t(n);
  }
  if (auto committed = out->commit(); !committed) return fail(std::move(committed.error()));
  return {};
}

}  // namespace veltrin
