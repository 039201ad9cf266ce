#include "core/codec/ccitt_parser.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/utils/numfmt.hpp"

namespace veltrin {

using ccitt::HuffNode;
using ccitt::ModeKind;

namespace {

std::int8_t opposite(std::int8_t color) { return static_cast<std::int8_t>(1 - int(color)); }

}  // namespace

CCITTG4Parser::CCITTG4Parser(std::size_t width, bool bytealign)
    : width_(width),
      bytealign_(bytealign),
      curline_(width, 1),
      refline_(width, 1),
      tree_(&ccitt::mode_tree()) {
  reset();
}

void CCITTG4Parser::reset() {
  y_ = 0;
  curline_.assign(width_, 1);
  reset_line();
  state_ = ParseState::Mode;
  enter(ccitt::mode_tree());
  completed_lines_.clear();
}

void CCITTG4Parser::reset_line() {
  refline_ = curline_;
  curline_.assign(width_, 1);
  curpos_ = -1;
  color_ = 1;
}

std::vector<CompletedLine> CCITTG4Parser::take_completed_lines() {
  return std::exchange(completed_lines_, {});
}

const ccitt::HuffTree& CCITTG4Parser::run_tree() const {
  return color_ == 1 ? ccitt::white_tree() : ccitt::black_tree();
}

void CCITTG4Parser::feedbytes(ByteView data) {
  for (const std::uint8_t byte : data) {
    for (int shift = 7; shift >= 0; --shift) {
      const auto* branch = std::get_if<HuffNode::Branch>(&tree_->at(node_).node);
      if (branch == nullptr) {  // every tree's root and inner nodes are branches
        enter(ccitt::mode_tree());
        continue;
      }
      const std::uint32_t child = branch->child[(byte >> shift) & 1];
      const HuffNode& next = tree_->at(child);
      if (std::holds_alternative<HuffNode::Branch>(next.node)) {
        node_ = child;
        continue;
      }
      const auto* leaf = std::get_if<HuffNode::Leaf>(&next.node);
      if (leaf == nullptr) continue;  // no code: the bit is dropped
      if (state_ == ParseState::Mode) {
        const auto* mode = std::get_if<ccitt::Mode>(&leaf->value);
        // The tree stays above the end-of-block leaf, so later calls stop at once as well.
        if (mode != nullptr && mode->kind == ModeKind::Eofb) return;
      }
      line_completed_ = false;
      if (!act(leaf->value)) continue;
      if (bytealign_ && line_completed_) {
        // Each coded line starts on a byte boundary: the rest of this byte is padding.
        state_ = ParseState::Mode;
        enter(ccitt::mode_tree());
        break;
      }
    }
  }
}

bool CCITTG4Parser::act(const ccitt::HuffValue& value) {
  switch (state_) {
    case ParseState::Mode: {
      const auto* mode = std::get_if<ccitt::Mode>(&value);
      if (mode == nullptr) return false;
      switch (mode->kind) {
        case ModeKind::Vertical:
          do_vertical(mode->dx);
          flush_line();
          enter(ccitt::mode_tree());
          return true;
        case ModeKind::Pass:
          do_pass();
          flush_line();
          enter(ccitt::mode_tree());
          return true;
        case ModeKind::Horizontal:
          n1_ = 0;
          state_ = ParseState::Horiz1;
          enter(run_tree());
          return true;
        case ModeKind::Uncompressed:
          state_ = ParseState::Uncompressed;
          enter(ccitt::uncompressed_tree());
          return true;
        case ModeKind::Extension:
        case ModeKind::Eofb:
          return false;
      }
      return false;
    }
    case ParseState::Horiz1: {
      const auto* run = std::get_if<std::int32_t>(&value);
      if (run == nullptr) return false;
      n1_ += std::uint64_t(*run);
      if (*run < 64) {  // a terminating code: the second run follows in the other colour
        n2_ = 0;
        color_ = opposite(color_);
        state_ = ParseState::Horiz2;
      }
      enter(run_tree());
      return true;
    }
    case ParseState::Horiz2: {
      const auto* run = std::get_if<std::int32_t>(&value);
      if (run == nullptr) return false;
      n2_ += std::uint64_t(*run);
      if (*run >= 64) {
        enter(run_tree());
        return true;
      }
      color_ = opposite(color_);
      state_ = ParseState::Mode;
      do_horizontal(n1_, n2_);
      flush_line();
      enter(ccitt::mode_tree());
      return true;
    }
    case ParseState::Uncompressed: {
      const auto* text = std::get_if<std::string>(&value);
      if (text == nullptr) return false;
      if (!text->empty() && text->front() == 'T') {
        state_ = ParseState::Mode;
        color_ = static_cast<std::int8_t>(text->size() > 1 ? (*text)[1] - '0' : 1);
        do_uncompressed(std::string_view(*text).substr(std::min<std::size_t>(2, text->size())));
        enter(ccitt::mode_tree());
      } else {
        do_uncompressed(*text);
        enter(ccitt::uncompressed_tree());
      }
      return true;
    }
  }
  return false;
}

void CCITTG4Parser::flush_line() {
  if (curpos_ < 0 || std::uint64_t(curpos_) < width_) return;
  completed_lines_.push_back({y_, curline_});
  ++y_;
  reset_line();
  line_completed_ = true;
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
    curpos_ = pos == std::numeric_limits<std::int64_t>::max() ? pos : pos + 1;
    flush_line();
  }
}

std::string CCITTG4Parser::get_bits() const {
  std::string out;
  const auto n = std::clamp<std::int64_t>(curpos_, 0, std::int64_t(curline_.size()));
  for (std::int64_t i = 0; i < n; ++i) append_int(out, curline_[i]);
  return out;
}

}  // namespace veltrin
