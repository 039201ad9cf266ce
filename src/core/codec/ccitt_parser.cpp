/*
 * Carries out the Group 4 coding steps on a pixel-per-byte current line, finding b1 and b2 in the
 * reference line. The G4CodeReader base drives the steps. flush_line hands a line out once the
 * position reaches the width, makes it the reference line and starts a white one. Completed lines
 * pile up until take_completed_lines moves them out.
 */
#include "core/codec/ccitt_parser.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/utils/numfmt.hpp"

namespace veltrin {

using ccitt::opposite;

CCITTG4Parser::CCITTG4Parser(std::size_t width, bool bytealign)
    : G4CodeReader(bytealign), width_(width), curline_(width, 1), refline_(width, 1) {
  reset();
}

void CCITTG4Parser::reset() {
  y_ = 0;
  curline_.assign(width_, 1);
  reset_line();
  restart();
  completed_lines_.clear();
}

void CCITTG4Parser::reset_line() {
  // Order matters: the finished line is copied to the reference before it is cleared to white.
  refline_ = curline_;
  curline_.assign(width_, 1);
  curpos_ = -1;
  color_ = 1;
}

std::vector<CompletedLine> CCITTG4Parser::take_completed_lines() {
  // Leaves the list empty, so each line is handed out once.
  return std::exchange(completed_lines_, {});
}

void CCITTG4Parser::flush_line() {
  // A position of -1 (the line start) or below the width completes nothing.
  if (curpos_ < 0 || std::uint64_t(curpos_) < width_) return;
  completed_lines_.push_back({y_, curline_});
  ++y_;
  reset_line();
  line_completed();
}

// Searches start just after a0, within the reference line: a position at or past its end (only
// reachable through set_curpos or steps called on their own) finds the end of the line.
std::size_t CCITTG4Parser::find_b1() const {
  const std::size_t n = refline_.size();
  std::size_t x = curpos_ < 0 ? 0 : std::min<std::uint64_t>(std::uint64_t(curpos_) + 1, n);
  for (; x < n; ++x) {
    if (x == 0) {
      // The imaginary white pixel before the line: a line that starts black changes at 0.
      if (color_ == 1 && refline_[0] != 1) return 0;
      continue;
    }
    // b1 is a change from a0's colour to the other: with color_ 1, a reference of 1,1,0 gives b1 =
    // 2.
    if (refline_[x - 1] == color_ && refline_[x] != color_) return x;
  }
  return n;
}

std::size_t CCITTG4Parser::find_b2(std::size_t b1) const {
  const std::size_t n = refline_.size();
  for (std::size_t x = b1; x < n; ++x) {
    if (x == 0) {
      if (color_ == 0 && refline_[0] == 0) return 0;
      continue;
    }
    // b2 changes back to a0's colour, searched from b1 itself.
    if (refline_[x - 1] != color_ && refline_[x] == color_) return x;
  }
  return n;
}

void CCITTG4Parser::fill(std::int64_t from, std::int64_t to, std::int8_t value) {
  const auto end = std::min<std::int64_t>(to, std::int64_t(curline_.size()));
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < end; ++i) curline_[i] = value;
}

void CCITTG4Parser::do_vertical(std::int32_t dx) {
  const auto b1 = std::int64_t(find_b1());
  const std::int64_t x1 = std::clamp<std::int64_t>(b1 + dx, 0, std::int64_t(width_));
  const std::int64_t x0 = std::max<std::int64_t>(curpos_, 0);
  // A negative dx can put x1 left of a0, so the fill runs between them in either order.
  fill(std::min(x0, x1), std::max(x0, x1), color_);
  curpos_ = x1;
  color_ = opposite(color_);
}

void CCITTG4Parser::do_pass() {
  const std::size_t b2 = find_b2(find_b1());
  fill(std::max<std::int64_t>(curpos_, 0), std::int64_t(b2), color_);
  curpos_ = std::int64_t(b2);
}

void CCITTG4Parser::do_horizontal(std::uint64_t n1, std::uint64_t n2) {
  auto x = std::max<std::int64_t>(curpos_, 0);
  const auto len = std::int64_t(curline_.size());
  // Runs past the line end are cut off, and the position stops at the line's length.
  for (std::uint64_t i = 0; i < n1 && x < len; ++i) curline_[x++] = color_;
  const std::int8_t other = opposite(color_);
  for (std::uint64_t i = 0; i < n2 && x < len; ++i) curline_[x++] = other;
  curpos_ = x;
}

void CCITTG4Parser::do_uncompressed(std::string_view bits) {
  for (const char c : bits) {
    if (c < '0' || c > '9') continue;
    const auto pos = std::max<std::int64_t>(curpos_, 0);
    if (pos < std::int64_t(curline_.size())) curline_[pos] = static_cast<std::int8_t>(c - '0');
    // Saturates instead of overflowing when set_curpos gave the largest value.
    curpos_ = pos == std::numeric_limits<std::int64_t>::max() ? pos : pos + 1;
    flush_line();
  }
}

std::string CCITTG4Parser::get_bits() const {
  std::string out;
  // A position of -1 at the line start yields the empty string.
  const auto n = std::clamp<std::int64_t>(curpos_, 0, std::int64_t(curline_.size()));
  for (std::int64_t i = 0; i < n; ++i) append_int(out, curline_[i]);
  return out;
}

}  // namespace veltrin
