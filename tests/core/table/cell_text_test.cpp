// Cell text: which characters fall into which cell (borders, overlaps, NaN centres), the grid of
// optional texts, layout mode per cell, and the page-wide centre index against a brute-force
// assignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "char_builders.hpp"
#include "core/layout/table/cell_text.hpp"
#include "core/layout/table/table.hpp"

namespace veltrin::table {
namespace {

using testing::CharMaker;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Row = std::vector<std::optional<std::string>>;

// A 2 x 2 table of 10-unit cells from (0, 0) to (20, 20).
const Table kGrid{{{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}, {10, 10, 20, 20}}};

// A character "x" of size 2 x 2 centred on (h, v).
CharObj centred(CharMaker& ch, double h, double v, const char* text = "x") {
  return ch(text, h - 1, v - 1, h + 1, v + 1);
}

struct BorderCase {
  const char* name;
  double h;
  double v;
  TableText expected;
};

TEST(CellTextTest, BorderAssignment) {
  CharMaker ch;
  const std::vector<BorderCase> cases = {
      {"inside the top-left cell", 5, 5, {{"x", ""}, {"", ""}}},
      {"on the inner vertical border: the right cell", 10, 5, {{"", "x"}, {"", ""}}},
      {"on the inner horizontal border: the lower cell", 5, 10, {{"", ""}, {"x", ""}}},
      {"on the inner crossing: the lower right cell", 10, 10, {{"", ""}, {"", "x"}}},
      {"on the outer left border: inside", 0, 5, {{"x", ""}, {"", ""}}},
      {"on the outer top border: inside", 15, 0, {{"", "x"}, {"", ""}}},
      {"on the outer right border: nowhere", 20, 5, {{"", ""}, {"", ""}}},
      {"on the outer bottom border: nowhere", 5, 20, {{"", ""}, {"", ""}}},
      {"outside the table", 50, 50, {{"", ""}, {"", ""}}},
  };
  for (const BorderCase& t : cases) {
    const std::vector<CharObj> chars = {centred(ch, t.h, t.v)};
    EXPECT_EQ(kGrid.extract(chars, {}, ch.lookup()), t.expected) << t.name;
  }

  // A character straddling two cells goes where its centre is.
  const std::vector<CharObj> wide = {ch("w", 2, 2, 16, 4)};
  EXPECT_EQ(kGrid.extract(wide, {}, ch.lookup()), (TableText{{"w", ""}, {"", ""}}));
}

TEST(CellTextTest, SlotsOverlapsAndDegenerateCells) {
  CharMaker ch;
  EXPECT_TRUE(Table{}.extract({}, {}, ch.lookup()).empty());

  // The top row is one cell across both columns: the second slot holds no cell.
  const Table merged{{{0, 0, 20, 10}, {0, 10, 10, 20}, {10, 10, 20, 20}}};
  EXPECT_EQ(merged.extract({}, {}, ch.lookup()),
            (TableText{{"", std::nullopt}, {"", ""}}));
  const std::vector<CharObj> on_merged = {centred(ch, 15, 5)};
  EXPECT_EQ(merged.extract(on_merged, {}, ch.lookup()),
            (TableText{{"x", std::nullopt}, {"", ""}}));

  // Overlapping cells share a character; a zero-width cell gets nothing.
  const Table overlapping{{{0, 0, 10, 10}, {5, 0, 15, 10}}};
  const std::vector<CharObj> shared = {centred(ch, 7, 5)};
  EXPECT_EQ(overlapping.extract(shared, {}, ch.lookup()), (TableText{{"x", "x"}}));
  const Table thin{{{0, 0, 10, 10}, {10, 0, 10, 10}}};
  const std::vector<CharObj> on_thin = {centred(ch, 10, 5)};
  EXPECT_EQ(thin.extract(on_thin, {}, ch.lookup()), (TableText{{"", ""}}));
}

TEST(CellTextTest, NaNCentresBelongToNoCell) {
  CharMaker ch;
  // The NaN characters come first in the page; the other cells keep their text.
  std::vector<CharObj> chars = {ch("n", 0, kNaN, 2, 4), ch("m", kNaN, 4, 6, 6),
                                centred(ch, 5, 15, "b"), centred(ch, 5, 5, "a"),
                                centred(ch, 15, 5, "c")};
  EXPECT_EQ(kGrid.extract(chars, {}, ch.lookup()), (TableText{{"a", "c"}, {"b", ""}}));
}

TEST(CellTextTest, CellCharactersKeepPageOrder) {
  CharMaker ch;
  // Two characters in one cell, the lower one first in the page. Layout mode with text flow
  // takes the lines as they come, so it shows the order in which the cell hands them over.
  const std::vector<CharObj> chars = {ch("b", 1, 5, 4, 8), ch("a", 1, 0, 4, 3)};
  const Table t{{{0, 0, 10, 10}, {10, 0, 20, 10}}};
  TextSettings layout;
  layout.layout = true;
  EXPECT_EQ(t.extract(chars, layout, ch.lookup()), (TableText{{"a\nb", ""}}));
  layout.use_text_flow = true;
  EXPECT_EQ(t.extract(chars, layout, ch.lookup()), (TableText{{"b\na", ""}}));
}

TEST(CellTextTest, LayoutModeFramesEachCell) {
  CharMaker ch;
  TextSettings layout;
  layout.layout = true;
  // Each cell is 72.5 wide (10 columns) and 13 high (1 row).
  const Table t{{{0, 0, 72.5, 13}, {72.5, 0, 145, 13}}};
  const std::vector<CharObj> chars = {ch("a", 14.5, 2, 18, 11), ch("b", 72.5, 2, 76, 11)};
  EXPECT_EQ(t.extract(chars, layout, ch.lookup()),
            (TableText{{"  a       ", "b         "}}));
  // An empty cell stays "" in layout mode too.
  const std::vector<CharObj> one = {chars[0]};
  EXPECT_EQ(t.extract(one, layout, ch.lookup()), (TableText{{"  a       ", ""}}));
}

// Every cell's characters, by testing every character against every cell.
std::vector<std::vector<CharId>> brute_force(const std::vector<BBox>& cells,
                                             const std::vector<CharObj>& chars) {
  std::vector<std::vector<CharId>> out(cells.size());
  for (std::size_t c = 0; c < cells.size(); ++c) {
    for (CharId i = 0; i < chars.size(); ++i) {
      const double v = (chars[i].top + chars[i].bottom) * 0.5;
      const double h = (chars[i].x0 + chars[i].x1) * 0.5;
      if (char_in_bbox_mid(cells[c], h, v)) out[c].push_back(i);
    }
  }
  return out;
}

TEST(CellTextTest, SweepMatchesBruteForce) {
  std::mt19937_64 rng(22);
  // Coordinates on a coarse lattice so borders, shared edges and repeats are frequent.
  std::uniform_int_distribution<int> lattice(0, 20);
  std::uniform_int_distribution<int> pick(0, 29);
  const auto coord = [&] {
    const int k = pick(rng);
    if (k == 0) return kNaN;
    if (k == 1) return -0.0;
    return lattice(rng) * 2.5;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<BBox> cells(static_cast<std::size_t>(lattice(rng)));
    for (BBox& c : cells) c = {coord(), coord(), coord(), coord()};
    std::vector<CharObj> chars(static_cast<std::size_t>(lattice(rng) * 3));
    for (CharObj& c : chars) {
      c.x0 = coord();
      c.top = coord();
      c.x1 = c.x0 + (pick(rng) % 3) * 2.5;
      c.bottom = c.top + (pick(rng) % 3) * 2.5;
    }
    const CharCentreIndex index(chars);
    ASSERT_EQ(assign_chars_to_cells(cells, index), brute_force(cells, chars)) << round;
  }
}

TEST(CellTextTest, CharInBoxesLanes) {
  const double x0[4] = {0, 0, 5, kNaN};
  const double x1[4] = {10, 5, 10, 10};
  const double top[4] = {0, 0, 0, 0};
  const double bottom[4] = {10, 10, 5, 10};
  EXPECT_EQ(char_in_bboxes_simd4(x0, x1, top, bottom, 5, 5), 0b0001);
  EXPECT_EQ(char_in_bboxes_simd4(x0, x1, top, bottom, 5, 4), 0b0101);
  EXPECT_EQ(char_in_bboxes_simd4(x0, x1, top, bottom, kNaN, 4), 0);
}

TEST(CellTextTest, SharedIndexGivesTheSameText) {
  CharMaker ch;
  std::vector<CharObj> chars;
  for (int i = 0; i < 40; ++i) {
    chars.push_back(centred(ch, 1 + (i % 20), 1 + (i * 7 % 40), i % 2 == 0 ? "p" : "q"));
  }
  const Table upper{{{0, 0, 10, 20}, {10, 0, 20, 20}}};
  const Table lower{{{0, 20, 10, 40}, {10, 20, 20, 40}}};
  const CharCentreIndex index(chars);
  for (const Table* t : {&upper, &lower}) {
    EXPECT_EQ(t->extract(chars, index, {}, ch.lookup()), t->extract(chars, {}, ch.lookup()));
  }
  EXPECT_EQ(index.in_band(0, 20).size() + index.in_band(20, 100).size(), chars.size());
  EXPECT_TRUE(index.in_band(30, 10).empty());
}

}  // namespace
}  // namespace veltrin::table
