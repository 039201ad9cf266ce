/*
 * Holds shared byte segments and the global start of each one in offsets_. The constructor drops
 * empty segments. segment_of binary-searches offsets_ for random access in set_pos, byte_at and
 * range. Sequential moves step through seg_index_ and seg_pos_ one segment at a time, moving to
 * the next segment whenever seg_pos_ reaches a segment's size.
 */
#include "core/interp/segmented_cursor.hpp"

#include <algorithm>
#include <limits>

namespace veltrin {

SegmentedCursor::SegmentedCursor(std::vector<SharedBytes> segments) {
  segments_.reserve(segments.size());
  offsets_.reserve(segments.size());
  for (auto& segment : segments) {
    if (segment.empty()) continue;
    offsets_.push_back(total_len_);
    // The total saturates at the largest size_t instead of wrapping, which keeps offsets_
    // non-decreasing for upper_bound.
    const std::size_t room = std::numeric_limits<std::size_t>::max() - total_len_;
    total_len_ += std::min(segment.size(), room);
    segments_.push_back(std::move(segment));
  }
}

std::size_t SegmentedCursor::segment_of(std::size_t pos) const {
  // The last segment whose start is at or before pos.
  const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), pos);
  // The first kept segment starts at 0 and pos is below total_len_, so upper_bound never returns
  // begin and the subtraction cannot underflow. Example: with offsets {0, 4, 9}, pos 4 maps to
  // segment 1 at offset 0.
  return static_cast<std::size_t>(it - offsets_.begin()) - 1;
}

void SegmentedCursor::set_pos(std::size_t pos) {
  if (pos >= total_len_) {
    // This is the same end state that at_end tests: the index is one past the last segment.
    seg_index_ = segments_.size();
    seg_pos_ = 0;
    return;
  }
  seg_index_ = segment_of(pos);
  seg_pos_ = pos - offsets_[seg_index_];
}

void SegmentedCursor::normalize() {
  while (!at_end() && seg_pos_ >= segments_[seg_index_].size()) next_segment();
}

std::optional<std::uint8_t> SegmentedCursor::peek_at(std::size_t n) const {
  std::size_t index = seg_index_;
  std::size_t offset = seg_pos_;
  while (index < segments_.size()) {
    // Example: with segment sizes 3 and 5, the cursor at segment 0 position 2, and n = 3, left is
    // 1, so n becomes 2 and segment 1's byte 2 is returned.
    const std::size_t left = segments_[index].size() - offset;
    if (n < left) return segments_[index][offset + n];
    n -= left;
    ++index;
    offset = 0;
  }
  return std::nullopt;
}

void SegmentedCursor::advance_across(std::size_t n) {
  while (!at_end()) {
    const std::size_t left = segments_[seg_index_].size() - seg_pos_;
    // When n equals left, control falls through to next_segment, so the cursor lands at the next
    // segment's start and never sits on a segment's end. A move past the end stops at the end.
    if (n < left) {
      seg_pos_ += n;
      return;
    }
    n -= left;
    next_segment();
  }
}

bool SegmentedCursor::match_bytes(ByteView bytes) const {
  std::size_t index = seg_index_;
  std::size_t offset = seg_pos_;
  std::size_t matched = 0;
  while (matched < bytes.size()) {
    if (index >= segments_.size()) return false;
    // Each pass compares as much as this segment holds. Running out of segments before every byte
    // has matched gives false; an empty `bytes` always matches.
    const ByteView here = segments_[index].view().subspan(offset);
    const std::size_t n = std::min(here.size(), bytes.size() - matched);
    if (!std::equal(here.begin(), here.begin() + static_cast<std::ptrdiff_t>(n),
                    bytes.begin() + static_cast<std::ptrdiff_t>(matched))) {
      return false;
    }
    matched += n;
    ++index;
    offset = 0;
  }
  return true;
}

std::optional<std::uint8_t> SegmentedCursor::byte_at(std::size_t pos) const {
  if (pos >= total_len_) return std::nullopt;
  const std::size_t index = segment_of(pos);
  return segments_[index][pos - offsets_[index]];
}

SharedBytes SegmentedCursor::range(std::size_t from, std::size_t to) const {
  to = std::min(to, total_len_);
  if (from >= to) return SharedBytes();
  const std::size_t first = segment_of(from);
  const std::size_t start = from - offsets_[first];
  // This holds when `to` falls within the first segment; only then can a shared slice be returned
  // without copying.
  if (to - offsets_[first] <= segments_[first].size()) {
    return segments_[first].slice(start, to - from);
  }
  Bytes out;
  out.reserve(to - from);
  // The copy stops at the first segment that starts at or beyond `to`; `hi` trims the last segment
  // it takes.
  for (std::size_t index = first; index < segments_.size() && offsets_[index] < to; ++index) {
    const ByteView view = segments_[index].view();
    const std::size_t lo = index == first ? start : 0;
    const std::size_t hi = std::min(view.size(), to - offsets_[index]);
    out.insert(out.end(), view.begin() + static_cast<std::ptrdiff_t>(lo),
               view.begin() + static_cast<std::ptrdiff_t>(hi));
  }
  return SharedBytes(std::move(out));
}

}  // namespace veltrin
