// Reading Group 4 codes: the mode, run-length and uncompressed-mode codes walked down their
// trees bit by bit, and the coding step each one stands for. What a step does to the line being
// decoded is left to the class that keeps the lines (the Curiously Recurring Template Pattern):
// the pixel-per-byte parser, and export's decoder, which keeps each line as its changing
// elements. Both read every code the same way because this is the one reading; export's decoder
// also looks whole codes up in tables made from the same trees (feedbytes_by_lookup), which read
// exactly as the walk does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "core/codec/ccitt_lookup.hpp"
#include "core/codec/ccitt_tree.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::ccitt {

enum class ParseState : std::uint8_t { Mode, Horiz1, Horiz2, Uncompressed };

inline std::int8_t opposite(std::int8_t color) {
  return static_cast<std::int8_t>(1 - int(color));
}

// `Lines` provides do_vertical(dx), do_pass(), do_horizontal(n1, n2), do_uncompressed(bits) and
// flush_line() (which calls line_completed() when it completes a line); its reset_line sets the
// colour back to white. For feedbytes_by_lookup it also provides stopped() and
// do_vertical_zeros(n), which acts on up to n V0 codes in a row, each as do_vertical(0) and
// flush_line() would, but completing no line, and returns how many it took.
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
    enter(*mode_);
  }
  void line_completed() { line_completed_ = true; }

  // feedbytes, with whole codes looked up where the data holds enough bits; a code split
  // between two calls, and the rare codes, are walked bit by bit. The lines come out the same.
  // Decoding also stops, before the next code, once `Lines::stopped()` says so. Returns the
  // bytes read: all of them, or up to the one where the decoding ended.
  std::size_t feedbytes_by_lookup(ByteView data);

  std::int8_t color_ = 1;

 private:
  enum class Next : std::uint8_t { Bit, Byte, Stop };

  // One bit of the walk: what to read next.
  Next step(int bit);
  // Runs the step a leaf stands for; false when it is not acted on (the tree stays put).
  bool act(const HuffValue& value);
  bool act_mode(ModeKind kind, std::int32_t dx);
  void act_run(std::int32_t run);
  const HuffTree& run_tree() const { return color_ == 1 ? *white_ : *black_; }
  void enter(const HuffTree& tree) {
    tree_ = &tree;
    node_ = HuffTree::kRoot;
  }
  Lines& lines() { return static_cast<Lines&>(*this); }

  // The trees, looked up once: a code may enter one of them several times.
  const HuffTree* mode_ = &mode_tree();
  const HuffTree* white_ = &white_tree();
  const HuffTree* black_ = &black_tree();
  const HuffTree* uncompressed_ = &uncompressed_tree();
  bool bytealign_;
  ParseState state_ = ParseState::Mode;
  const HuffTree* tree_ = mode_;
  std::uint32_t node_ = HuffTree::kRoot;
  std::uint64_t n1_ = 0;
  std::uint64_t n2_ = 0;
  bool line_completed_ = false;  // set through line_completed, for the byte alignment
};

template <class Lines>
typename G4CodeReader<Lines>::Next G4CodeReader<Lines>::step(int bit) {
  const auto* branch = std::get_if<HuffNode::Branch>(&tree_->at(node_).node);
  if (branch == nullptr) {  // every tree's root and inner nodes are branches
    enter(*mode_);
    return Next::Bit;
  }
  const std::uint32_t child = branch->child[bit];
  const HuffNode& next = tree_->at(child);
  if (std::holds_alternative<HuffNode::Branch>(next.node)) {
    node_ = child;
    return Next::Bit;
  }
  const auto* leaf = std::get_if<HuffNode::Leaf>(&next.node);
  if (leaf == nullptr) return Next::Bit;  // no code: the bit is dropped
  if (state_ == ParseState::Mode) {
    const auto* mode = std::get_if<Mode>(&leaf->value);
    // The tree stays above the end-of-block leaf, so later calls stop at once as well.
    if (mode != nullptr && mode->kind == ModeKind::Eofb) return Next::Stop;
  }
  line_completed_ = false;
  if (!act(leaf->value)) return Next::Bit;
  if (bytealign_ && line_completed_) {
    // Each coded line starts on a byte boundary: the rest of this byte is padding.
    restart();
    return Next::Byte;
  }
  return Next::Bit;
}

template <class Lines>
void G4CodeReader<Lines>::feedbytes(ByteView data) {
  for (const std::uint8_t byte : data) {
    for (int shift = 7; shift >= 0; --shift) {
      const Next next = step((byte >> shift) & 1);
      if (next == Next::Stop) return;
      if (next == Next::Byte) break;
    }
  }
}

template <class Lines>
std::size_t G4CodeReader<Lines>::feedbytes_by_lookup(ByteView data) {
  const Lookup mode = lookup_table(*mode_);
  const Lookup white = lookup_table(*white_);
  const Lookup black = lookup_table(*black_);
  const std::uint8_t* bytes = data.data();
  const std::size_t size = data.size();
  const std::uint64_t end = std::uint64_t(size) * 8;
  std::uint64_t pos = 0;  // in bits
  while (pos < end && !lines().stopped()) {
    const std::size_t at = std::size_t(pos / 8);
    // Three bytes hold the next 17 bits at least: any code a table tells.
    if (node_ == HuffTree::kRoot && at + 3 <= size) {
      // The next bits, the first in the most significant place; past the data, zero bits.
      std::uint64_t word = 0;
      if (at + 8 <= size) {
        std::memcpy(&word, bytes + at, 8);
        word = __builtin_bswap64(word);
      } else {
        for (std::size_t i = 0; i < 8; ++i) word = word << 8 | (at + i < size ? bytes[at + i] : 0);
      }
      word <<= pos % 8;
      const Lookup table = tree_ == mode_    ? mode
                           : tree_ == white_ ? white
                           : tree_ == black_ ? black
                                             : Lookup{};
      if (table.codes != nullptr) {
        // Two V0 codes or more (one bit each, 1) go to the lines as one call, which takes as
        // many of them as it can take at once: the code that fax data uses most, on every row
        // that repeats the row above.
        if (table.codes == mode.codes && state_ == ParseState::Mode && at + 8 <= size &&
            word >> 62 == 3) {
          const auto ones =
              std::size_t(std::min(~word == 0 ? 64 : __builtin_clzll(~word), 64 - int(pos % 8)));
          const std::size_t taken = lines().do_vertical_zeros(ones);
          if (taken > 0) {
            pos += taken;
            continue;
          }
        }
        FastCode code = table.codes[word >> (64 - table.bits)];
        if (code.kind == FastKind::Walk && table.long_codes != nullptr) {
          code = table.long_codes[word >> (64 - kMaxLookupBits)];
        }
        bool acted = false;
        line_completed_ = false;
        switch (code.kind) {
          case FastKind::Vertical:
            acted = act_mode(ModeKind::Vertical, code.value);
            break;
          case FastKind::Horizontal:
            acted = act_mode(ModeKind::Horizontal, 0);
            break;
          case FastKind::Pass:
            acted = act_mode(ModeKind::Pass, 0);
            break;
          case FastKind::Run:
            if (state_ == ParseState::Horiz1 || state_ == ParseState::Horiz2) {
              act_run(code.value);
              acted = true;
            }
            break;
          case FastKind::Walk:
            break;
        }
        if (acted) {
          pos += code.bits;
          if (bytealign_ && line_completed_) {
            restart();
            pos = (pos + 7) / 8 * 8;
          }
          continue;
        }
      }
    }
    const Next next = step((bytes[at] >> (7 - pos % 8)) & 1);
    if (next == Next::Stop) return at + 1;
    pos = next == Next::Byte ? (pos / 8 + 1) * 8 : pos + 1;
  }
  return std::size_t(std::min(end, pos) + 7) / 8;
}

template <class Lines>
bool G4CodeReader<Lines>::act_mode(ModeKind kind, std::int32_t dx) {
  if (state_ != ParseState::Mode) return false;
  switch (kind) {
    case ModeKind::Vertical:
      lines().do_vertical(dx);
      lines().flush_line();
      enter(*mode_);
      return true;
    case ModeKind::Pass:
      lines().do_pass();
      lines().flush_line();
      enter(*mode_);
      return true;
    case ModeKind::Horizontal:
      n1_ = 0;
      state_ = ParseState::Horiz1;
      enter(run_tree());
      return true;
    case ModeKind::Uncompressed:
      state_ = ParseState::Uncompressed;
      enter(*uncompressed_);
      return true;
    case ModeKind::Extension:
    case ModeKind::Eofb:
      return false;
  }
  return false;
}

// In one of the horizontal states.
template <class Lines>
void G4CodeReader<Lines>::act_run(std::int32_t run) {
  if (state_ == ParseState::Horiz1) {
    n1_ += std::uint64_t(run);
    if (run < 64) {  // a terminating code: the second run follows in the other colour
      n2_ = 0;
      color_ = opposite(color_);
      state_ = ParseState::Horiz2;
    }
    enter(run_tree());
    return;
  }
  n2_ += std::uint64_t(run);
  if (run >= 64) {
    enter(run_tree());
    return;
  }
  color_ = opposite(color_);
  state_ = ParseState::Mode;
  lines().do_horizontal(n1_, n2_);
  lines().flush_line();
  enter(*mode_);
}

template <class Lines>
bool G4CodeReader<Lines>::act(const HuffValue& value) {
  switch (state_) {
    case ParseState::Mode: {
      const auto* mode = std::get_if<Mode>(&value);
      return mode != nullptr && act_mode(mode->kind, mode->dx);
    }
    case ParseState::Horiz1:
    case ParseState::Horiz2: {
      const auto* run = std::get_if<std::int32_t>(&value);
      if (run == nullptr) return false;
      act_run(*run);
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
        enter(*mode_);
      } else {
        lines().do_uncompressed(*text);
        enter(*uncompressed_);
      }
      return true;
    }
  }
  return false;
}

}  // namespace veltrin::ccitt
