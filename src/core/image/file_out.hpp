// Writing exported image files: the file names a writer forms, and files written whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// "{stem}_{seq}{ext}": the stem keeps the ASCII letters and digits of `name` and turns every
// other character (a whole UTF-8 sequence, or one byte of an invalid one) into "_"; it is
// "image" when nothing is left and is cut after limits::kMaxImageNameLength characters.
std::string image_file_name(std::string_view name, std::uint64_t seq, std::string_view ext);

// A file created for writing (permission bits 0666 less the process's file-creation mask), or
// truncated when it exists. Interrupted writes are retried; a write that makes no progress fails
// with "failed to write whole buffer".
class OutFile {
 public:
  // Nothing that stands at the path can block the call or be damaged by it: a regular file of
  // its own is truncated; a name that shares its file with another (a symbolic link, or one of
  // several hard links) is replaced by a new file, so that what the other names show stays as
  // it is; a folder ("Is a directory"), a FIFO, a socket or a device ("not a regular file") is
  // an Io error, and is never opened.
  static Result<OutFile> create(const std::filesystem::path& path);
  OutFile(OutFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OutFile& operator=(OutFile&&) = delete;
  OutFile(const OutFile&) = delete;
  ~OutFile();

  Result<void> write_all(ByteView data);
  // Moves the position on by `n` bytes without writing them: a hole that reads as zeros.
  Result<void> skip(std::uint64_t n);
  // Cuts or extends (with zeros) the file to `size` bytes.
  Result<void> truncate(std::uint64_t size);
  // Closing reports the errors a file system may keep until then.
  Result<void> close();

 private:
  explicit OutFile(int fd) : fd_(fd) {}
  int fd_;
};

// Creates or truncates the file and writes all of `data` to it.
Result<void> write_whole_file(const std::filesystem::path& path, ByteView data);

// The bytes of a file written front to back, gathered into writes of about 256 KiB. Runs of
// zeros are held back: short ones are written, long ones left as holes, so an image whose data
// stops early costs neither memory nor disk for its missing rows.
class ZeroSkippingWriter {
 public:
  explicit ZeroSkippingWriter(OutFile& file);

  Result<void> bytes(const std::uint8_t* data, std::size_t n);
  void zeros(std::uint64_t n) { zeros_ += n; }
  // Everything written; the file cut to `size`, which also makes trailing zeros.
  Result<void> finish(std::uint64_t size);

 private:
  Result<void> flush();
  Result<void> settle_zeros();

  OutFile& file_;
  Bytes buffer_;
  std::uint64_t zeros_ = 0;
};

}  // namespace veltrin
