// An output sink over an open file, for streaming a long document's output: it keeps nothing
// but counts, so what a writer holds is all the memory the output costs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::testing {

class FileSink {
 public:
  // The file stays the caller's: it must outlive the sink and is not closed by it.
  explicit FileSink(std::FILE* file) : file_(file) {}

  Result<void> write_all(ByteView bytes) {
    if (bytes.empty()) return {};
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
    }
    written_ += bytes.size();
    largest_write_ = std::max<std::uint64_t>(largest_write_, bytes.size());
    return {};
  }
  Result<void> flush() {
    if (std::fflush(file_) != 0) return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
    return {};
  }

  std::uint64_t written() const { return written_; }
  std::uint64_t largest_write() const { return largest_write_; }

 private:
  std::FILE* file_;
  std::uint64_t written_ = 0;
  std::uint64_t largest_write_ = 0;
};

}  // namespace veltrin::testing
