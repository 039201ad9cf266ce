// Which literal strings of one buffer never close. A string opened at a byte scans to the end of
// the buffer when it is not closed, so many such strings (an object stream or a file full of
// stray "(") would cost time growing with the square of the buffer. One linear pass, made the
// first time a long scan fails, answers the question for every byte at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/model/bytes.hpp"

namespace veltrin {

class UnclosedStrings {
 public:
  // Scans shorter than this cost little; only longer failures build the table.
  static constexpr std::size_t kBuildAfter = 4096;

  // `data` must outlive this object (its owner keeps both).
  explicit UnclosedStrings(ByteView data) : data_(data) {}
  UnclosedStrings(const UnclosedStrings&) = delete;
  UnclosedStrings& operator=(const UnclosedStrings&) = delete;

  ByteView data() const { return data_; }

  // True when a literal string whose "(" is at `pos` is known to reach the end of the buffer
  // unclosed. False when it closes, or while the table is not built yet.
  bool known_unclosed(std::size_t pos) const;

  // Reports that a scan from `pos` reached the end of the buffer without closing; builds the
  // table (once, whichever thread comes first) when the scan was long.
  void note_unclosed(std::size_t pos) const;

 private:
  void build() const;

  ByteView data_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> ready_{false};
  mutable std::vector<std::uint64_t> unclosed_;  // one bit per byte, set once before ready_
};

}  // namespace veltrin
