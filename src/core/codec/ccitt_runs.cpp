#include "core/codec/ccitt_runs.hpp"

#include <algorithm>
#include <utility>

namespace veltrin {

using ccitt::opposite;

namespace {

constexpr std::size_t kSentinels = 3;

}  // namespace

CCITTRunDecoder::CCITTRunDecoder(std::size_t width, bool bytealign, LineSink sink)
    : G4CodeReader(bytealign),
      width_(std::uint32_t(width)),
      sink_(std::move(sink)),
      ref_(kSentinels, std::uint32_t(width)) {}

// Here, so that the steps the codes call are compiled into the reading loop.
std::size_t CCITTRunDecoder::feedbytes(ByteView data) { return feedbytes_by_lookup(data); }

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
// starts white) and white when k is odd: b1 is the first change at or after the search start
// whose index has the parity of the colour it changes to.
inline std::size_t CCITTRunDecoder::find_b1() {
  const std::uint32_t from =
      curpos_ < 0 ? 0 : std::uint32_t(std::min<std::int64_t>(curpos_ + 1, width_));
  std::size_t i = ref_at_;
  // Most searches move by a change or two: those steps are taken without a branch to mispredict,
  // the loops take the rest. The sentinels stop the forward steps.
  i -= std::size_t(i > 0 && ref_[i - 1] >= from);
  i -= std::size_t(i > 0 && ref_[i - 1] >= from);
  while (i > 0 && ref_[i - 1] >= from) --i;
  i += std::size_t(ref_[i] < from);
  i += std::size_t(ref_[i] < from);
  while (ref_[i] < from) ++i;
  i += std::size_t(i % 2 != std::size_t(opposite(color_)));
  ref_at_ = i;
  return i;
}

inline void CCITTRunDecoder::fill(std::int64_t from, std::int64_t to, int value) {
  const std::int64_t a = std::max<std::int64_t>(from, 0);
  const std::int64_t b = std::min<std::int64_t>(to, width_);
  if (a >= b) return;
  // The usual write, from a0 onward with nothing written past it: the line from its last change
  // on has one colour, which the write keeps or changes to `value` up to b.
  if (right_.empty() && (left_.empty() || left_.back() <= a)) {
    const std::size_t k = left_.size();
    const int tail = k % 2 == 0 ? 1 : 0;
    if (k > 0 && left_.back() == a) {
      // A change at a itself: it goes when the pixel before a has `value` already.
      const int before = k % 2 == 0 ? 0 : 1;
      if (before == value) left_.pop_back();
    } else if (tail != value) {
      left_.push_back(std::uint32_t(a));
    }
    if (b < width_ && tail != value) right_.push_back(std::uint32_t(b));
    return;
  }
  fill_over(a, b, value);
}

void CCITTRunDecoder::fill_over(std::int64_t a, std::int64_t b, int value) {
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
  const std::int64_t x1 =
      std::clamp<std::int64_t>(std::int64_t(ref_[find_b1()]) + dx, 0, width_);
  const std::int64_t x0 = std::max<std::int64_t>(curpos_, 0);
  fill(std::min(x0, x1), std::max(x0, x1), color_);
  curpos_ = x1;
  color_ = opposite(color_);
}

// V0 codes in a row copy the reference line's changes: each makes a1 the next change of the
// reference line and a0's colour the other one. From a0 on the line has one colour, which
// differs from a0's, and nothing was written past a0 but, possibly, the pixel at a0 itself back
// to that colour (a change at a0 kept in `right_`): then each V0 writes a0's colour up to b1,
// which makes a change at a0 and one back at b1 (the latter undone by the next V0). Taken in a
// row, only the changes at each a0 remain, and the one back at the last b1. Other states, and a
// V0 that ends the line, are left to do_vertical.
std::size_t CCITTRunDecoder::do_vertical_zeros(std::size_t count) {
  if (curpos_ < 0 || right_.size() > 1) return 0;
  const bool restore_at_a0 = right_.size() == 1;
  if (restore_at_a0 && right_[0] != std::uint32_t(curpos_)) return 0;
  const auto a0 = std::uint32_t(curpos_);
  const int tail = left_.size() % 2 == 0 ? 1 : 0;
  if (tail == color_ || (!left_.empty() && left_.back() >= a0)) return 0;
  std::size_t i = find_b1();
  std::size_t taken = 0;
  bool restore = restore_at_a0;
  std::uint32_t x = a0;
  std::int8_t color = color_;
  while (taken < count && ref_[i] < width_) {
    left_.push_back(x);
    x = ref_[i];
    ++i;  // the next b1: one change on, whose parity is the other colour's
    color = opposite(color);
    restore = !restore;
    ++taken;
  }
  if (taken == 0) return 0;
  ref_at_ = i - 1;
  curpos_ = x;
  color_ = color;
  right_.clear();
  if (restore) right_.push_back(x);
  return taken;
}

// b2: the first change after b1, back to a0's colour.
void CCITTRunDecoder::do_pass() {
  const std::uint32_t b2 = ref_[find_b1() + 1];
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

void CCITTRunDecoder::complete_line() {
  // The line becomes the reference line (its buffer taken over, not copied) and is handed out.
  ref_.swap(left_);
  ref_.insert(ref_.end(), right_.rbegin(), right_.rend());
  const std::size_t changes = ref_.size();
  ref_.insert(ref_.end(), kSentinels, width_);
  ref_at_ = 0;
  left_.clear();
  right_.clear();
  ++y_;
  curpos_ = -1;
  color_ = 1;
  line_completed();
  const std::span<const std::uint32_t> line(ref_.data(), changes);
  if (sink_) {
    // Once stopped, a line that an uncompressed-mode code still completes is not handed out.
    if (!stopped_ && !sink_(line)) stopped_ = true;
  } else {
    completed_changes_.insert(completed_changes_.end(), line.begin(), line.end());
    completed_ends_.push_back(completed_changes_.size());
  }
}

}  // namespace veltrin
