// Writing exported image files: the file names a writer forms, and files written whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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

// What identifies a file export wrote, read from its descriptor: it is copied only while what
// stands at its path shows the same stamp. These four are all it can tell: a file changed in place
// with its size and modification time put back, or a new file that got the freed inode number and
// the same size and modification time, shows it too.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_from(const struct stat& st);

// An Io error about the file at `path`: its message names it.
PdfError file_error_at(std::error_code ec, const std::filesystem::path& path);
// The same for the failure `errno` holds.
PdfError errno_error_at(const std::filesystem::path& path);

// A file written whole under a name (permission bits 0666 less the process's file-creation
// mask), or nothing at all when a write fails. Interrupted writes are retried; a write that makes
// no progress fails with "failed to write whole buffer". Every error names the file. Files are
// reached by path, and are not synced to disk.
class OutFile {
 public:
  // A new name costs one open: the file is made there, exclusively and without following a
  // link. Whatever already stands at the name can neither block the call nor be damaged by
  // it: a regular file or a symbolic link is replaced once the new file is whole (the new file
  // is written aside under a hidden name in the same folder), so that a failed write leaves it
  // as it was and another name of its file keeps showing it; a folder ("Is a directory"), a
  // FIFO, a socket or a device ("not a regular file") is an Io error and is never opened.
  static Result<OutFile> create(const std::filesystem::path& path);
  // As create, but when the name already is the file `same` (its links followed) nothing is
  // opened: kept() is true, and there is nothing to write.
  static Result<OutFile> create_unless(const std::filesystem::path& path, const FileStamp& same);

  OutFile(OutFile&& other) noexcept;
  OutFile& operator=(OutFile&&) = delete;
  OutFile(const OutFile&) = delete;
  // A file never committed is removed, while its name still shows it, so that a failed write
  // leaves nothing. Only a process that goes on removes it: one killed while writing leaves what
  // it wrote at a new name, or at the hidden name aside (the earlier file staying whole).
  ~OutFile();

  bool kept() const { return kept_; }
  Result<void> write_all(ByteView data);
  // Moves the position on by `n` bytes without writing them: a hole that reads as zeros.
  Result<void> skip(std::uint64_t n);
  // Cuts or extends (with zeros) the file to `size` bytes.
  Result<void> truncate(std::uint64_t size);
  // Closes the file (which reports the errors a file system may keep until then) and puts it at
  // its name. Its stamp is read from the open file, never looked up by name.
  Result<FileStamp> commit();

 private:
  OutFile(int fd, std::filesystem::path path, std::filesystem::path aside)
      : fd_(fd), path_(std::move(path)), aside_(std::move(aside)) {}
  static Result<OutFile> open_at(const std::filesystem::path& path, const FileStamp* same);
  static Result<OutFile> open_aside(const std::filesystem::path& path);
  PdfError error() const;
  // Removes what this file made, as long as its name still shows it.
  void discard(const struct stat& made);

  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path aside_;  // where it is written until it is whole, when not at path_
  bool kept_ = false;
};

// Writes all of `data` to a file at `path` (as OutFile::create) and returns its stamp.
Result<FileStamp> write_whole_file(const std::filesystem::path& path, ByteView data);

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
