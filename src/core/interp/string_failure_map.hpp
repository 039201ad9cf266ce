// Which literal strings of a content stream stay open to its end. Reading an unterminated string
// scans to the end of the content; a stream of many stray "(" would repeat that scan for each
// of them. One pass over the content after an anchor "(" answers the question for every "("
// from the anchor on.
//
// Why one pass suffices: a string read from any "(" at p is in its plain state at p + 1 (the
// "(" was either a plain byte or the escaped byte of a backslash pair in any scan that started
// earlier), so from there every scan treats each byte alike, and the scans differ only in their
// depth by a constant. The string from p ends at the first unescaped ")" that takes the anchor's
// running depth below its value just after p; it stays open when the depth never gets there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/interp/segmented_cursor.hpp"

namespace veltrin {

class StringFailureMap {
 public:
  StringFailureMap() = default;
  // `anchor` is the position of a "(" byte.
  static StringFailureMap build(const SegmentedCursor& content, std::size_t anchor);

  bool covers(std::size_t pos) const { return built_ && pos >= anchor_; }
  // Whether the literal string opened by the "(" at `pos` (covered) runs into the end.
  bool fails(std::size_t pos) const {
    if (pos == anchor_) return anchor_fails_;
    const std::size_t i = pos - anchor_ - 1;
    return (bits_[i / 64] >> (i % 64)) & 1;
  }

 private:
  bool built_ = false;
  std::size_t anchor_ = 0;
  bool anchor_fails_ = false;
  // One bit for each position after the anchor: first whether the byte is an unescaped
  // parenthesis, then, for each "(", whether its string stays open.
  std::vector<std::uint64_t> bits_;
};

}  // namespace veltrin
