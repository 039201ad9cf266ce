#include "core/codec/ccitt_lookup.hpp"

#include <vector>

namespace veltrin::ccitt {

namespace {

// What the walk from the root makes of `bits` bits (the first in the most significant place):
// the leaf it reaches and the bits it takes, or Walk when it reaches none of the leaves a table
// tells (the rare codes: uncompressed mode, extensions, end of block).
FastCode walk(const HuffTree& tree, std::uint32_t index, int bits) {
  std::uint32_t node = HuffTree::kRoot;
  for (int i = 0; i < bits; ++i) {
    const auto* branch = std::get_if<HuffNode::Branch>(&tree.at(node).node);
    if (branch == nullptr) return {};
    const std::uint32_t child = branch->child[(index >> (bits - 1 - i)) & 1];
    const HuffNode& next = tree.at(child);
    if (std::holds_alternative<HuffNode::Branch>(next.node)) {
      node = child;
      continue;
    }
    const auto* leaf = std::get_if<HuffNode::Leaf>(&next.node);
    if (leaf == nullptr) continue;  // no code: the walk drops the bit and stays where it is
    const auto taken = std::uint8_t(i + 1);
    if (const auto* run = std::get_if<std::int32_t>(&leaf->value)) {
      return {FastKind::Run, taken, std::int16_t(*run)};
    }
    if (const auto* mode = std::get_if<Mode>(&leaf->value)) {
      switch (mode->kind) {
        case ModeKind::Vertical:
          return {FastKind::Vertical, taken, std::int16_t(mode->dx)};
        case ModeKind::Horizontal:
          return {FastKind::Horizontal, taken, 0};
        case ModeKind::Pass:
          return {FastKind::Pass, taken, 0};
        default:
          break;
      }
    }
    return {};
  }
  return {};
}

std::vector<FastCode> build(const HuffTree& tree, int bits) {
  std::vector<FastCode> codes(std::size_t{1} << bits);
  for (std::uint32_t i = 0; i < codes.size(); ++i) codes[i] = walk(tree, i, bits);
  return codes;
}

}  // namespace

// Leaked on purpose, like the trees: threads that outlive static destruction may still decode.
Lookup lookup_table(const HuffTree& tree) {
  using Codes = std::vector<FastCode>;
  static const Codes* mode = new Codes(build(mode_tree(), 7));
  static const Codes* white = new Codes(build(white_tree(), 8));
  static const Codes* black = new Codes(build(black_tree(), 8));
  static const Codes* long_white = new Codes(build(white_tree(), kMaxLookupBits));
  static const Codes* long_black = new Codes(build(black_tree(), kMaxLookupBits));
  if (&tree == &mode_tree()) return {mode->data(), 7, nullptr};
  if (&tree == &white_tree()) return {white->data(), 8, long_white->data()};
  if (&tree == &black_tree()) return {black->data(), 8, long_black->data()};
  return {};
}

}  // namespace veltrin::ccitt
