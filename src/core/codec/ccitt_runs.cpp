#include "core/codec/ccitt_runs.hpp"

#include <algorithm>

namespace veltrin {

using ccitt::opposite;

CCITTRunDecoder::CCITTRunDecoder(std::size_t width, bool bytealign)
    : G4CodeReader(bytealign), width_(std::uint32_t(width)) {}

std::span<const std::uint32_t> CCITTRunDecoder::completed_line(std::size_t i) const {
  const std::size_t begin = i == 0 ? 0 : completed_ends_[i - 1];
  return std::span<const std::uint32_t>(completed_changes_)
      .subspan(begin, completed_ends_[i] - begin);
}

void CCITTRunDecoder::clear_completed() {
  completed_changes_.clear();
  completed_ends_.clear();
}

std::vector<std::uint32_t> CCITTRunDecoder::current_line() const {
  std::vector<std::uint32_t> line = left_;
  line.insert(line.end(), right_.rbegin(), right_.rend());
  return line;
}

// With the changes ascending, the one at index k makes the line black when k is even (the line
// starts white) and white when k is odd.
std::uint32_t CCITTRunDecoder::next_change_to(std::uint32_t from, int value) const {
  auto at = std::lower_bound(ref_.begin(), ref_.end(), from);
  if (at != ref_.end() && std::size_t(at - ref_.begin()) % 2 != std::size_t(value)) ++at;
  return at != ref_.end() ? *at : width_;
}

// b1: the first change after a0 to the other colour than a0's; at the start of a line the search
// takes in position 0, where a black first pixel changes from the imaginary white before it.
std::uint32_t CCITTRunDecoder::find_b1() const {
  const std::uint32_t from =
      curpos_ < 0 ? 0 : std::uint32_t(std::min<std::int64_t>(curpos_ + 1, width_));
  return next_change_to(from, opposite(color_));
}

// b2: the first change from b1 on back to a0's colour.
std::uint32_t CCITTRunDecoder::find_b2(std::uint32_t b1) const {
  return next_change_to(b1, color_);
}

void CCITTRunDecoder::fill(std::int64_t from, std::int64_t to, int value) {
  const std::int64_t a = std::max<std::int64_t>(from, 0);
  const std::int64_t b = std::min<std::int64_t>(to, width_);
  if (a >= b) return;
  // Split at a: the changes before a on the left, the rest on the right.
  while (!left_.empty() && left_.back() >= a) {
    right_.push_back(left_.back());
    left_.pop_back();
  }
  while (!right_.empty() && right_.back() < a) {
    left_.push_back(right_.back());
    right_.pop_back();
  }
  const int before = left_.size() % 2 == 0 ? 1 : 0;  // the pixel at a - 1
  // The changes in [a, b] go; counting them gives the pixel at b as it was.
  std::size_t gone = 0;
  while (!right_.empty() && right_.back() <= b) {
    right_.pop_back();
    ++gone;
  }
  const int at_b = (left_.size() + gone) % 2 == 0 ? 1 : 0;
  if (before != value) left_.push_back(std::uint32_t(a));
  if (b < width_ && at_b != value) right_.push_back(std::uint32_t(b));
}

void CCITTRunDecoder::do_vertical(std::int32_t dx) {
  const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t(find_b1()) + dx, 0, width_);
  const std::int64_t x0 = std::max<std::int64_t>(curpos_, 0);
  fill(std::min(x0, x1), std::max(x0, x1), color_);
  curpos_ = x1;
  color_ = opposite(color_);
}

void CCITTRunDecoder::do_pass() {
  const std::uint32_t b2 = find_b2(find_b1());
  fill(std::max<std::int64_t>(curpos_, 0), b2, color_);
  curpos_ = b2;
}

void CCITTRunDecoder::do_horizontal(std::uint64_t n1, std::uint64_t n2) {
  std::int64_t x = std::max<std::int64_t>(curpos_, 0);
  const std::int64_t len = width_;
  if (x < len) {
    const std::int64_t end1 = x + std::int64_t(std::min<std::uint64_t>(n1, std::uint64_t(len - x)));
    fill(x, end1, color_);
    const std::int64_t end2 =
        end1 + std::int64_t(std::min<std::uint64_t>(n2, std::uint64_t(len - end1)));
    fill(end1, end2, opposite(color_));
    x = end2;
  }
  curpos_ = x;
}

// The texts of the uncompressed-mode codes hold only the digits 0 and 1.
void CCITTRunDecoder::do_uncompressed(std::string_view bits) {
  for (const char c : bits) {
    if (c < '0' || c > '9') continue;
    const std::int64_t pos = std::max<std::int64_t>(curpos_, 0);
    fill(pos, pos + 1, c == '0' ? 0 : 1);
    curpos_ = pos + 1;
    flush_line();
  }
}

void CCITTRunDecoder::flush_line() {
  if (curpos_ < 0 || curpos_ < std::int64_t(width_)) return;
  // The line becomes the reference line and is handed out.
  ref_.swap(left_);
  ref_.insert(ref_.end(), right_.rbegin(), right_.rend());
  completed_changes_.insert(completed_changes_.end(), ref_.begin(), ref_.end());
  completed_ends_.push_back(completed_changes_.size());
  ++y_;
  left_.clear();
  right_.clear();
  curpos_ = -1;
  color_ = 1;
  line_completed();
}

}  // namespace veltrin
