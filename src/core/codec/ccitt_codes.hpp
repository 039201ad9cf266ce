// Reading Group 4 codes bit by bit: the mode, run-length and uncompressed-mode codes walked down
// their trees, and the coding step each one stands for. What a step does to the line being
// decoded is left to the class that keeps the lines (the Curiously Recurring Template Pattern):
// the pixel-per-byte parser, and export's decoder, which keeps each line as its changing
// elements. Both read every code the same way because this is the one reading.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/codec/ccitt_tree.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::ccitt {

enum class ParseState : std::uint8_t { Mode, Horiz1, Horiz2, Uncompressed };

inline std::int8_t opposite(std::int8_t color) {
  return static_cast<std::int8_t>(1 - int(color));
}

// `Lines` provides do_vertical(dx), do_pass(), do_horizontal(n1, n2), do_uncompressed(bits) and
// flush_line() (which calls line_completed() when it completes a line); its reset_line sets the
// colour back to white.
template <class Lines>
class G4CodeReader {
 public:
  bool bytealign() const { return bytealign_; }
  std::int8_t color() const { return color_; }
  void set_color(std::int8_t color) { color_ = color; }
  ParseState state() const { return state_; }
  // The runs collected so far by a horizontal code.
  std::uint64_t n1() const { return n1_; }
  std::uint64_t n2() const { return n2_; }

  // Decodes more coded bytes, most significant bit first. Bits that form no code are dropped,
  // extension codes are not acted on, and the end-of-block code ends the call and every later
  // one until the decoder starts over (CCITTG4Parser::reset).
  void feedbytes(ByteView data);

 protected:
  explicit G4CodeReader(bool bytealign) : bytealign_(bytealign) {}

  // Back to the mode codes, as at the start of the data.
  void restart() {
    state_ = ParseState::Mode;
    enter(mode_tree());
  }
  void line_completed() { line_completed_ = true; }

  std::int8_t color_ = 1;

 private:
  // Runs the step a leaf stands for; false when it is not acted on (the tree stays put).
  bool act(const HuffValue& value);
  const HuffTree& run_tree() const { return color_ == 1 ? white_tree() : black_tree(); }
  void enter(const HuffTree& tree) {
    tree_ = &tree;
    node_ = HuffTree::kRoot;
  }
  Lines& lines() { return static_cast<Lines&>(*this); }

  bool bytealign_;
  ParseState state_ = ParseState::Mode;
  const HuffTree* tree_ = &mode_tree();
  std::uint32_t node_ = HuffTree::kRoot;
  std::uint64_t n1_ = 0;
  std::uint64_t n2_ = 0;
  bool line_completed_ = false;  // set through line_completed, for the byte alignment
};

template <class Lines>
void G4CodeReader<Lines>::feedbytes(ByteView data) {
  for (const std::uint8_t byte : data) {
    for (int shift = 7; shift >= 0; --shift) {
      const auto* branch = std::get_if<HuffNode::Branch>(&tree_->at(node_).node);
      if (branch == nullptr) {  // every tree's root and inner nodes are branches
        enter(mode_tree());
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
        const auto* mode = std::get_if<Mode>(&leaf->value);
        // The tree stays above the end-of-block leaf, so later calls stop at once as well.
        if (mode != nullptr && mode->kind == ModeKind::Eofb) return;
      }
      line_completed_ = false;
      if (!act(leaf->value)) continue;
      if (bytealign_ && line_completed_) {
        // Each coded line starts on a byte boundary: the rest of this byte is padding.
        restart();
        break;
      }
    }
  }
}

template <class Lines>
bool G4CodeReader<Lines>::act(const HuffValue& value) {
  switch (state_) {
    case ParseState::Mode: {
      const auto* mode = std::get_if<Mode>(&value);
      if (mode == nullptr) return false;
      switch (mode->kind) {
        case ModeKind::Vertical:
          lines().do_vertical(mode->dx);
          lines().flush_line();
          enter(mode_tree());
          return true;
        case ModeKind::Pass:
          lines().do_pass();
          lines().flush_line();
          enter(mode_tree());
          return true;
        case ModeKind::Horizontal:
          n1_ = 0;
          state_ = ParseState::Horiz1;
          enter(run_tree());
          return true;
        case ModeKind::Uncompressed:
          state_ = ParseState::Uncompressed;
          enter(uncompressed_tree());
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
      lines().do_horizontal(n1_, n2_);
      lines().flush_line();
      enter(mode_tree());
      return true;
    }
    case ParseState::Uncompressed: {
      const auto* text = std::get_if<std::string>(&value);
      if (text == nullptr) return false;
      if (!text->empty() && text->front() == 'T') {
        state_ = ParseState::Mode;
        color_ = static_cast<std::int8_t>(text->size() > 1 ? (*text)[1] - '0' : 1);
        lines().do_uncompressed(
            std::string_view(*text).substr(std::min<std::size_t>(2, text->size())));
        enter(mode_tree());
      } else {
        lines().do_uncompressed(*text);
        enter(uncompressed_tree());
      }
      return true;
    }
  }
  return false;
}

}  // namespace veltrin::ccitt
