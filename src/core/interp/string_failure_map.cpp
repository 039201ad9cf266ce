#include "core/interp/string_failure_map.hpp"

#include <algorithm>
#include <limits>

namespace veltrin {

StringFailureMap StringFailureMap::build(const SegmentedCursor& content, std::size_t anchor) {
  StringFailureMap map;
  map.built_ = true;
  map.anchor_ = anchor;
  const std::size_t first = anchor + 1;
  const std::size_t end = content.total_len();
  const std::size_t count = end > first ? end - first : 0;
  map.bits_.assign((count + 63) / 64, 0);
  auto& bits = map.bits_;
  auto bit = [&](std::size_t pos) -> bool {
    const std::size_t i = pos - first;
    return (bits[i / 64] >> (i % 64)) & 1;
  };
  auto assign = [&](std::size_t pos, bool value) {
    const std::size_t i = pos - first;
    const std::uint64_t mask = std::uint64_t{1} << (i % 64);
    bits[i / 64] = value ? bits[i / 64] | mask : bits[i / 64] & ~mask;
  };

  // Forward: mark the unescaped parentheses and find the depth at the end. The depth may go to
  // zero and below: the anchor's own string ending changes nothing for the later ones.
  std::int64_t depth = 1;
  bool escaped = false;
  for (std::size_t s = 0; s < content.segment_count(); ++s) {
    const std::size_t offset = content.segment_offset(s);
    const ByteView view = content.segment(s).view();
    if (offset + view.size() <= first) continue;
    for (std::size_t i = first > offset ? first - offset : 0; i < view.size(); ++i) {
      const std::uint8_t b = view[i];
      if (escaped) {
        escaped = false;  // the byte after a backslash never counts
      } else if (b == '\\') {
        escaped = true;
      } else if (b == '(') {
        assign(offset + i, true);
        ++depth;
      } else if (b == ')') {
        assign(offset + i, true);
        --depth;
      }
    }
  }

  // Backward: `after` is the depth just after byte p, `low` the least depth after p + 1. The
  // string from a "(" at p stays open when `low` never drops below `after`.
  std::int64_t current = depth;
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  for (std::size_t s = content.segment_count(); s-- > 0;) {
    const std::size_t offset = content.segment_offset(s);
    const ByteView view = content.segment(s).view();
    if (offset + view.size() <= first) break;
    const std::size_t lo = first > offset ? first - offset : 0;
    for (std::size_t i = view.size(); i-- > lo;) {
      const std::size_t pos = offset + i;
      const std::uint8_t b = view[i];
      const bool counted = bit(pos);
      const std::int64_t after = current;
      if (b == '(') assign(pos, low >= after);
      low = std::min(low, after);
      if (counted) current = b == '(' ? after - 1 : after + 1;
    }
  }
  map.anchor_fails_ = low >= 1;
  return map;
}

}  // namespace veltrin
