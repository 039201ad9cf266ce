#include "core/image/file_out.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "core/limits.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

namespace {

bool is_ascii_alnum(std::int32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

// Failures that no errno describes.
enum class FileFailure { WriteZero = 1, NotRegular };

class ImageFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "image file"; }
  std::string message(int code) const override {
    return code == int(FileFailure::WriteZero) ? "failed to write whole buffer"
                                               : "not a regular file";
  }
};

PdfError file_error(FileFailure failure) {
  static const ImageFileCategory* category = new ImageFileCategory();
  return PdfError::io(std::error_code(int(failure), *category));
}

// Rows and pieces are gathered into writes of about this size.
constexpr std::size_t kWriteChunk = 256 * 1024;

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

PdfError errno_error() { return PdfError::io(std::error_code(errno, std::generic_category())); }

}  // namespace

std::string image_file_name(std::string_view name, std::uint64_t seq, std::string_view ext) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size() && chars < limits::kMaxImageNameLength; ++chars) {
    const std::int32_t cp = decode_utf8_at(name, i);
    out.push_back(is_ascii_alnum(cp) ? static_cast<char>(cp) : '_');
  }
  if (out.empty()) out = "image";
  out += '_';
  out += std::to_string(seq);
  out += ext;
  return out;
}

Result<OutFile> OutFile::create(const std::filesystem::path& path) {
  // Never blocks: O_NONBLOCK, and nothing but a regular file is opened. Never follows a link:
  // O_NOFOLLOW, and O_EXCL for a new file. A name that changes under the call is looked at
  // again, a few times at most.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  constexpr int kLooks = 3;
  PdfError changed = file_error(FileFailure::NotRegular);
  for (int look = 0; look < kLooks; ++look) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail(errno_error());
      const int fd = open_retrying(path.c_str(), kFlags | O_CREAT | O_EXCL);
      if (fd >= 0) return OutFile(fd);
      if (errno != EEXIST) return fail(errno_error());
      changed = errno_error();
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      return fail(PdfError::io(std::make_error_code(std::errc::is_a_directory)));
    }
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) {
      // Shared with another name: this name gets a file of its own.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno_error());
      continue;
    }
    if (!S_ISREG(st.st_mode)) return fail(file_error(FileFailure::NotRegular));
    const int fd = open_retrying(path.c_str(), kFlags);
    if (fd < 0) {
      if (errno != ENOENT && errno != ELOOP) return fail(errno_error());
      changed = errno_error();
      continue;
    }
    OutFile file(fd);
    struct stat opened{};
    if (::fstat(fd, &opened) != 0) return fail(errno_error());
    if (opened.st_dev == st.st_dev && opened.st_ino == st.st_ino && opened.st_nlink == 1) {
      if (auto cut = file.truncate(0); !cut) return fail(std::move(cut.error()));
      return file;
    }
  }
  return fail(std::move(changed));
}

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> OutFile::write_all(ByteView data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error());
    }
    if (n == 0) return fail(file_error(FileFailure::WriteZero));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> OutFile::skip(std::uint64_t n) {
  if (n > std::uint64_t(std::numeric_limits<off_t>::max())) {
    return fail(PdfError::io(std::make_error_code(std::errc::file_too_large)));
  }
  if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) return fail(errno_error());
  return {};
}

Result<void> OutFile::truncate(std::uint64_t size) {
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(errno_error());
  return {};
}

Result<void> OutFile::close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return fail(errno_error());
  return {};
}

Result<void> write_whole_file(const std::filesystem::path& path, ByteView data) {
  Result<OutFile> file = OutFile::create(path);
  if (!file) return fail(std::move(file.error()));
  if (auto written = file->write_all(data); !written) return written;
  return file->close();
}

ZeroSkippingWriter::ZeroSkippingWriter(OutFile& file) : file_(file) {
  buffer_.reserve(kWriteChunk);
}

Result<void> ZeroSkippingWriter::bytes(const std::uint8_t* data, std::size_t n) {
  if (auto ok = settle_zeros(); !ok) return ok;
  if (buffer_.size() + n > kWriteChunk) {
    if (auto ok = flush(); !ok) return ok;
    if (n >= kWriteChunk) return file_.write_all(ByteView(data, n));
  }
  buffer_.insert(buffer_.end(), data, data + n);
  return {};
}

Result<void> ZeroSkippingWriter::finish(std::uint64_t size) {
  if (auto ok = flush(); !ok) return ok;
  if (zeros_ > 0) return file_.truncate(size);
  return {};
}

Result<void> ZeroSkippingWriter::flush() {
  if (buffer_.empty()) return {};
  Result<void> ok = file_.write_all(buffer_);
  buffer_.clear();
  return ok;
}

Result<void> ZeroSkippingWriter::settle_zeros() {
  if (zeros_ == 0) return {};
  const std::uint64_t n = zeros_;
  zeros_ = 0;
  if (n < kWriteChunk) {
    buffer_.insert(buffer_.end(), std::size_t(n), 0);
    return {};
  }
  if (auto ok = flush(); !ok) return ok;
  return file_.skip(n);
}

}  // namespace veltrin
