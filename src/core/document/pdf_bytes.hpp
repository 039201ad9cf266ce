// The bytes of an opened file: a copy the document owns, or a buffer shared with the caller (a
// caller's buffer or a read-only memory map). Stream data are slices of it.
#pragma once

#include <cstddef>
#include <string>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

class PdfBytes {
 public:
  enum class Kind : std::uint8_t { Owned, Shared };

  static PdfBytes owned(SharedBytes bytes) { return PdfBytes(Kind::Owned, std::move(bytes)); }
  static PdfBytes shared(SharedBytes bytes) { return PdfBytes(Kind::Shared, std::move(bytes)); }

  Kind kind() const { return kind_; }
  const SharedBytes& as_bytes() const { return bytes_; }
  ByteView as_slice() const { return bytes_.view(); }
  std::size_t len() const { return bytes_.size(); }

 private:
  PdfBytes(Kind kind, SharedBytes bytes) : kind_(kind), bytes_(std::move(bytes)) {}
  Kind kind_;
  SharedBytes bytes_;
};

// A read-only mapping of a whole file. The mapping is released when the last slice taken from
// `bytes()` is gone, so it may outlive this object.
class MemoryMap {
 public:
  static Result<MemoryMap> open(const std::string& path);
  // Maps an open file (the caller keeps and closes the descriptor).
  static Result<MemoryMap> from_fd(int fd);
  const SharedBytes& bytes() const { return bytes_; }

 private:
  explicit MemoryMap(SharedBytes bytes) : bytes_(std::move(bytes)) {}
  SharedBytes bytes_;
};

}  // namespace veltrin
