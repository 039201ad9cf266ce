/*
 * Forms export file names and writes files so that a name only ever shows a whole file. OutFile
 * creates a file exclusively at the name. When something already stands there, it writes a hidden
 * sibling instead, which commit renames over the name; until commit, the destructor removes what
 * was made, matched by device and inode. ZeroSkippingWriter sits on an OutFile: it batches bytes
 * into chunks, turns long zero runs into seeks, and finish truncates so that trailing zeros still
 * count toward the length. Errors are PdfError Io values naming the path, with a private category
 * for failures that no errno describes.
 */
#include "core/image/file_out.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <system_error>

#include "core/limits.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

namespace {

// Only ASCII ranges count, so no locale affects the test; every code point above 127 becomes "_".
bool is_ascii_alnum(std::int32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

// Failures that no errno describes.
enum class FileFailure { WriteZero = 1, NotRegular };

class ImageFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "image file"; }
  std::string message(int code) const override {
    // Any code other than WriteZero reads as "not a regular file".
    return code == int(FileFailure::WriteZero) ? "failed to write whole buffer"
                                               : "not a regular file";
  }
};

std::error_code failure_code(FileFailure failure) {
  // Created once and never destroyed, so the category outlives every error_code that refers to it,
  // including codes still alive during static destruction.
  static const ImageFileCategory* category = new ImageFileCategory();
  return std::error_code(int(failure), *category);
}

// Rows and pieces are gathered into writes of about this size.
constexpr std::size_t kWriteChunk = 256 * 1024;

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    // The mode applies only when O_CREAT makes the file, and the process's file-creation mask
    // still applies to it.
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Made exclusively: never through a link, never anything that stood there before. Nothing but a
// new regular file is opened, so the open never waits.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

std::string image_file_name(std::string_view name, std::uint64_t seq, std::string_view ext) {
  std::string out;
  std::size_t chars = 0;
  // Characters are counted, not bytes: each decoded sequence yields one output character. For
  // example, "Bild ä" with seq 3 and ext ".png" gives "Bild___3.png".
  for (std::size_t i = 0; i < name.size() && chars < limits::kMaxImageNameLength; ++chars) {
    const std::int32_t cp = decode_utf8_at(name, i);
    out.push_back(is_ascii_alnum(cp) ? static_cast<char>(cp) : '_');
  }
  // Every character yields a byte, so this happens only for an empty name.
  if (out.empty()) out = "image";
  out += '_';
  out += std::to_string(seq);
  out += ext;
  return out;
}

FileStamp stamp_from(const struct stat& st) {
  return FileStamp{st.st_dev, st.st_ino, std::uint64_t(st.st_size),
                   std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

PdfError file_error_at(std::error_code ec, const std::filesystem::path& path) {
  return PdfError::io(ec, path.string());
}

PdfError errno_error_at(const std::filesystem::path& path) {
  return file_error_at(std::error_code(errno, std::generic_category()), path);
}

Result<OutFile> OutFile::create(const std::filesystem::path& path) {
  return open_at(path, nullptr);
}

Result<OutFile> OutFile::create_unless(const std::filesystem::path& path, const FileStamp& same) {
  return open_at(path, &same);
}

Result<OutFile> OutFile::open_at(const std::filesystem::path& path, const FileStamp* same) {
  // A name that changes under the call is looked at again, a few times at most.
  constexpr int kLooks = 3;
  for (int look = 0; look < kLooks; ++look) {
    const int fd = open_retrying(path.c_str(), kCreateFlags);
    // A fresh file has no aside path, so commit renames nothing.
    if (fd >= 0) return OutFile(fd, path, {});
    if (errno != EEXIST) return fail(errno_error_at(path));
    struct stat st{};
    // stat follows links, so a symbolic link to the same file also counts; only device and inode
    // are compared.
    if (same != nullptr && ::stat(path.c_str(), &st) == 0 && st.st_dev == same->device &&
        st.st_ino == same->inode) {
      OutFile kept(-1, path, {});
      kept.kept_ = true;
      return kept;
    }
    // lstat judges a link at the name as a link, not as its target. ENOENT means the name vanished
    // since the open, so the loop looks again.
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return fail(errno_error_at(path));
    }
    if (S_ISDIR(st.st_mode)) {
      return fail(file_error_at(std::make_error_code(std::errc::is_a_directory), path));
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      return fail(file_error_at(failure_code(FileFailure::NotRegular), path));
    }
    // A regular file or a link is written aside and replaced at commit.
    return open_aside(path);
  }
  return fail(file_error_at(std::make_error_code(std::errc::file_exists), path));
}

Result<OutFile> OutFile::open_aside(const std::filesystem::path& path) {
  // A hidden name no exported file has (those start with a letter, a digit or "_"), unique to
  // this process and call; one that someone else took is passed over.
  static std::atomic<std::uint64_t> next{0};
  constexpr int kTries = 100;
  // For example, "out/img_1.png" in process 42 gives "out/.img_1.png.42-0.part"; the counter is
  // shared by every call and thread.
  const std::string stem = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-";
  for (int i = 0; i < kTries; ++i) {
    std::filesystem::path aside =
        path.parent_path() / (stem + std::to_string(next.fetch_add(1)) + ".part");
    const int fd = open_retrying(aside.c_str(), kCreateFlags);
    // path_ stays the target name, and aside_ is where the bytes go until commit.
    if (fd >= 0) return OutFile(fd, path, std::move(aside));
    if (errno != EEXIST) return fail(errno_error_at(path));
  }
  return fail(file_error_at(std::make_error_code(std::errc::file_exists), path));
}

OutFile::OutFile(OutFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      aside_(std::move(other.aside_)),
      kept_(other.kept_) {
  // The moved-from object holds no descriptor, so its destructor does nothing.
  other.fd_ = -1;
}

OutFile::~OutFile() {
  if (fd_ < 0) return;
  struct stat made{};
  // Identity is read before closing, because discard compares it with what stands at the name
  // afterward.
  const bool known = ::fstat(fd_, &made) == 0;
  ::close(fd_);
  if (known) discard(made);
}

void OutFile::discard(const struct stat& made) {
  // Only the file this call made, and only while its name still shows it: whatever someone put
  // there since is theirs.
  const std::filesystem::path& at = aside_.empty() ? path_ : aside_;
  struct stat st{};
  // A different inode at the name means someone else put a file there, and that file is left
  // alone.
  if (::lstat(at.c_str(), &st) == 0 && st.st_dev == made.st_dev && st.st_ino == made.st_ino) {
    ::unlink(at.c_str());
  }
}

// Reads errno at the time of the call, so it must follow the failing call directly.
PdfError OutFile::error() const { return errno_error_at(path_); }

Result<void> OutFile::write_all(ByteView data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // A short write continues from where it stopped.
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error());
    }
    if (n == 0) return fail(file_error_at(failure_code(FileFailure::WriteZero), path_));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> OutFile::skip(std::uint64_t n) {
  // Checked first, so that the cast to off_t cannot turn negative.
  if (n > std::uint64_t(std::numeric_limits<off_t>::max())) {
    return fail(file_error_at(std::make_error_code(std::errc::file_too_large), path_));
  }
  if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) return fail(error());
  return {};
}

Result<void> OutFile::truncate(std::uint64_t size) {
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(error());
  return {};
}

Result<FileStamp> OutFile::commit() {
  struct stat made{};
  if (::fstat(fd_, &made) != 0) return fail(error());
  const int fd = fd_;
  // The descriptor is dropped before close, so the destructor neither closes it again nor discards
  // the file; commit discards it itself on failure.
  fd_ = -1;
  // An interrupted close is taken as done and is never retried.
  if (::close(fd) != 0 && errno != EINTR) {
    const PdfError closing = error();
    discard(made);
    return fail(closing);
  }
  // The rename replaces the earlier file in one step within the folder, and other hard links to
  // that file keep its old bytes.
  if (!aside_.empty() && ::rename(aside_.c_str(), path_.c_str()) != 0) {
    const PdfError renaming = error();
    discard(made);
    return fail(renaming);
  }
  // The stamp comes from fstat before closing; rename keeps the inode and modification time, so
  // the stamp matches the file at its name.
  return stamp_from(made);
}

Result<FileStamp> write_whole_file(const std::filesystem::path& path, ByteView data) {
  Result<OutFile> file = OutFile::create(path);
  if (!file) return fail(std::move(file.error()));
  // On failure, `file`'s destructor removes what was written.
  if (auto written = file->write_all(data); !written) return fail(std::move(written.error()));
  return file->commit();
}

ZeroSkippingWriter::ZeroSkippingWriter(OutFile& file) : file_(file) {
  buffer_.reserve(kWriteChunk);
}

Result<void> ZeroSkippingWriter::bytes(const std::uint8_t* data, std::size_t n) {
  if (auto ok = settle_zeros(); !ok) return ok;
  // For example, with 200 KiB buffered and 100 KiB arriving, the 200 KiB is written and the buffer
  // then holds 100 KiB; a piece of a whole chunk or more is written directly.
  if (buffer_.size() + n > kWriteChunk) {
    if (auto ok = flush(); !ok) return ok;
    if (n >= kWriteChunk) return file_.write_all(ByteView(data, n));
  }
  buffer_.insert(buffer_.end(), data, data + n);
  return {};
}

Result<void> ZeroSkippingWriter::finish(std::uint64_t size) {
  if (auto ok = flush(); !ok) return ok;
  // Pending zeros are never settled here: truncating to `size` makes them. With none pending,
  // `size` is taken to match what was written.
  if (zeros_ > 0) return file_.truncate(size);
  return {};
}

Result<void> ZeroSkippingWriter::flush() {
  if (buffer_.empty()) return {};
  Result<void> ok = file_.write_all(buffer_);
  // The buffer is cleared even when the write fails.
  buffer_.clear();
  return ok;
}

Result<void> ZeroSkippingWriter::settle_zeros() {
  if (zeros_ == 0) return {};
  const std::uint64_t n = zeros_;
  zeros_ = 0;
  // A run under one chunk becomes real zero bytes in the buffer. A longer run, say 1 MiB, flushes
  // the buffer and seeks ahead, leaving a hole.
  if (n < kWriteChunk) {
    buffer_.insert(buffer_.end(), std::size_t(n), 0);
    return {};
  }
  if (auto ok = flush(); !ok) return ok;
  return file_.skip(n);
}

}  // namespace veltrin
