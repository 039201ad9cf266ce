/*
 * Builds the bit-by-bit code trees the group 4 decoder walks: mode codes, white and black run
 * lengths from the T.4 tables, and uncompressed-mode texts. HuffTree::add grows a tree one code at
 * a time through branch_at, and each tree is made on the first call to its accessor and only read
 * after that.
 */
#include "core/codec/ccitt_tree.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/codec/ccitt_tables.hpp"

namespace veltrin::ccitt {

// Turns an empty node into a branch whose children are appended as a new empty pair, so a branch's
// two children always sit next to each other; a node that is already a branch is kept.
std::uint32_t HuffTree::branch_at(std::uint32_t index) {
  if (std::holds_alternative<HuffNode::Leaf>(nodes_[index].node)) {
    std::fputs("Conflicting Huffman codes\n", stderr);
    std::abort();
  }
  if (std::holds_alternative<HuffNode::Empty>(nodes_[index].node)) {
    const auto zero = std::uint32_t(nodes_.size());
    nodes_.resize(nodes_.size() + 2);
    nodes_[index].node = HuffNode::Branch{{zero, zero + 1}};
  }
  return index;
}

void HuffTree::add(std::string_view code, HuffValue value) {
  std::uint32_t at = kRoot;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // The reference is taken only after branch_at returns, since its resize can move the nodes.
    const auto& branch = std::get<HuffNode::Branch>(nodes_[branch_at(at)].node);
    at = branch.child[code[i] == '1' ? 1 : 0];
  }
  nodes_[at].node = HuffNode::Leaf{std::move(value)};
}

std::size_t HuffTree::leaf_count() const {
  std::size_t leaves = 0;
  // Depth-first with an explicit stack; empty nodes, the sides of a branch that no code uses, add
  // nothing.
  std::vector<std::uint32_t> pending{kRoot};
  while (!pending.empty()) {
    const HuffNode& n = nodes_[pending.back()];
    pending.pop_back();
    if (const auto* b = std::get_if<HuffNode::Branch>(&n.node)) {
      pending.push_back(b->child[0]);
      pending.push_back(b->child[1]);
    } else if (std::holds_alternative<HuffNode::Leaf>(n.node)) {
      ++leaves;
    }
  }
  return leaves;
}

namespace {

HuffTree build_mode_tree() {
  HuffTree t;
  t.add("1", Mode{ModeKind::Vertical, 0});
  t.add("011", Mode{ModeKind::Vertical, 1});
  t.add("010", Mode{ModeKind::Vertical, -1});
  t.add("001", Mode{ModeKind::Horizontal});
  t.add("0001", Mode{ModeKind::Pass});
  t.add("000011", Mode{ModeKind::Vertical, 2});
  t.add("000010", Mode{ModeKind::Vertical, -2});
  t.add("0000011", Mode{ModeKind::Vertical, 3});
  t.add("0000010", Mode{ModeKind::Vertical, -3});
  t.add("0000001111", Mode{ModeKind::Uncompressed});
  const char* extensions[] = {"0000001000", "0000001001", "0000001010", "0000001011",
                              "0000001100", "0000001101", "0000001110"};
  // k runs 0 to 6, so ext runs 1 to 7: "0000001000" gives ext 1, and "0000001110" gives ext 7.
  for (std::uint8_t k = 0; k < 7; ++k) {
    t.add(extensions[k], Mode{ModeKind::Extension, 0, std::uint8_t(k + 1)});
  }
  t.add("000000000001000000000001", Mode{ModeKind::Eofb});
  return t;
}

HuffTree build_run_tree(std::span<const RunCode> codes) {
  HuffTree t;
  for (const RunCode& c : codes) t.add(c.code, c.run);
  return t;
}

HuffTree build_uncompressed_tree() {
  HuffTree t;
  // Each code maps to the pixels it stands for: "000001" is five 0 pixels with no 1 after them,
  // and "00000010" is "T10", which ends the mode after one 0 pixel and goes on with colour 1.
  const std::pair<const char*, const char*> codes[] = {
      {"1", "1"},           {"01", "01"},          {"001", "001"},
      {"0001", "0001"},     {"00001", "00001"},    {"000001", "00000"},
      {"00000011", "T00"},  {"00000010", "T10"},   {"000000011", "T000"},
      {"000000010", "T100"}, {"0000000011", "T0000"}, {"0000000010", "T1000"},
      {"00000000011", "T00000"}, {"00000000010", "T10000"},
  };
  for (const auto& [code, text] : codes) t.add(code, std::string(text));
  return t;
}

}  // namespace

// Leaked on purpose: threads that outlive static destruction may still be decoding.
const HuffTree& mode_tree() {
  // A function-local static is initialised once, even when first calls run concurrently, so each
  // tree is built a single time.
  static const HuffTree* tree = new HuffTree(build_mode_tree());
  return *tree;
}
const HuffTree& white_tree() {
  static const HuffTree* tree = new HuffTree(build_run_tree(white_run_codes()));
  return *tree;
}
const HuffTree& black_tree() {
  static const HuffTree* tree = new HuffTree(build_run_tree(black_run_codes()));
  return *tree;
}
const HuffTree& uncompressed_tree() {
  static const HuffTree* tree = new HuffTree(build_uncompressed_tree());
  return *tree;
}

}  // namespace veltrin::ccitt
