// The code trees of the group 4 fax decoder, checked against the code tables they come from.
#include <gtest/gtest.h>

#include <string>

#include "core/codec/ccitt_tables.hpp"
#include "core/codec/ccitt_tree.hpp"

namespace veltrin::ccitt {
namespace {

// The value at the end of `code`, or nothing when the code does not end at a leaf.
const HuffValue* lookup(const HuffTree& tree, std::string_view code) {
  std::uint32_t at = HuffTree::kRoot;
  for (char c : code) {
    const auto* branch = std::get_if<HuffNode::Branch>(&tree.at(at).node);
    if (branch == nullptr) return nullptr;
    at = branch->child[c == '1'];
  }
  const auto* leaf = std::get_if<HuffNode::Leaf>(&tree.at(at).node);
  return leaf ? &leaf->value : nullptr;
}

TEST(CcittTree, RunTablesHold104CodesPerColour) {
  EXPECT_EQ(white_run_codes().size(), 104u);
  EXPECT_EQ(black_run_codes().size(), 104u);
  // Every code is a leaf of its own: no code is a prefix of another.
  EXPECT_EQ(white_tree().leaf_count(), 104u);
  EXPECT_EQ(black_tree().leaf_count(), 104u);
  // Each run length once: 0 to 63, then multiples of 64 up to 2560.
  for (auto table : {white_run_codes(), black_run_codes()}) {
    std::vector<int> runs;
    for (const RunCode& c : table) runs.push_back(c.run);
    std::sort(runs.begin(), runs.end());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(runs[i], i);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(runs[64 + i], 64 * (i + 1));
  }
}

TEST(CcittTree, SampleCodes) {
  struct Case {
    const HuffTree& tree;
    const char* code;
    std::int32_t run;
  };
  const Case cases[] = {
      {white_tree(), "00110101", 0},   {white_tree(), "1000", 3},
      {white_tree(), "00110100", 63},  {white_tree(), "11011", 64},
      {white_tree(), "011000", 1664},  {white_tree(), "010011011", 1728},
      {white_tree(), "00000001000", 1792}, {white_tree(), "000000011111", 2560},
      {black_tree(), "0000110111", 0}, {black_tree(), "010", 1},
      {black_tree(), "11", 2},         {black_tree(), "000001100111", 63},
      {black_tree(), "0000001111", 64}, {black_tree(), "0000001100101", 1728},
      {black_tree(), "00000001000", 1792}, {black_tree(), "000000011111", 2560},
  };
  for (const auto& c : cases) {
    const HuffValue* v = lookup(c.tree, c.code);
    ASSERT_NE(v, nullptr) << c.code;
    EXPECT_EQ(std::get<std::int32_t>(*v), c.run) << c.code;
  }
}

TEST(CcittTree, ModeAndUncompressedCodes) {
  EXPECT_EQ(mode_tree().leaf_count(), 18u);
  EXPECT_EQ(uncompressed_tree().leaf_count(), 14u);
  struct ModeCase {
    const char* code;
    Mode mode;
  };
  const ModeCase modes[] = {
      {"1", {ModeKind::Vertical, 0}},      {"011", {ModeKind::Vertical, 1}},
      {"010", {ModeKind::Vertical, -1}},   {"000011", {ModeKind::Vertical, 2}},
      {"0000010", {ModeKind::Vertical, -3}}, {"001", {ModeKind::Horizontal}},
      {"0001", {ModeKind::Pass}},          {"0000001111", {ModeKind::Uncompressed}},
      {"0000001000", {ModeKind::Extension, 0, 1}}, {"0000001110", {ModeKind::Extension, 0, 7}},
      {"000000000001000000000001", {ModeKind::Eofb}},
  };
  for (const auto& c : modes) {
    const HuffValue* v = lookup(mode_tree(), c.code);
    ASSERT_NE(v, nullptr) << c.code;
    EXPECT_EQ(std::get<Mode>(*v), c.mode) << c.code;
  }
  EXPECT_EQ(std::get<std::string>(*lookup(uncompressed_tree(), "000001")), "00000");
  EXPECT_EQ(std::get<std::string>(*lookup(uncompressed_tree(), "00000010")), "T10");
  EXPECT_EQ(std::get<std::string>(*lookup(uncompressed_tree(), "00000000010")), "T10000");
}

TEST(CcittTree, AddReplacesALeafAndRefusesToPassThroughOne) {
  HuffTree t;
  t.add("01", 1);
  t.add("01", 2);  // the same code again: the later value wins
  EXPECT_EQ(std::get<std::int32_t>(*lookup(t, "01")), 2);
  EXPECT_EQ(t.leaf_count(), 1u);
  EXPECT_DEATH(t.add("011", 3), "Conflicting Huffman codes");
}

}  // namespace
}  // namespace veltrin::ccitt
