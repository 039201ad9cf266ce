#include "core/image/file_out.hpp"

#include <fcntl.h>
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

// Writes that make no progress are reported with this message, as no errno describes them.
class WriteZeroCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "image file"; }
  std::string message(int /*code*/) const override { return "failed to write whole buffer"; }
};

std::error_code write_zero_error() {
  static const WriteZeroCategory* category = new WriteZeroCategory();
  return std::error_code(1, *category);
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
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno_error());
  return OutFile(fd);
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
    if (n == 0) return fail(PdfError::io(write_zero_error()));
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

}  // namespace veltrin
