// Grouping cells into tables, a table's bounding box and its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/layout/table/cells.hpp"
#include "core/layout/table/cells_to_tables.hpp"
#include "core/layout/table/intersections.hpp"
#include "core/layout/table/table.hpp"
#include "edge_builders.hpp"

namespace veltrin::table {
namespace {

using testing::horizontal;
using testing::vertical;

// NaN checks that a table's bounding box skips NaN coordinates, and infinity is what an empty
// table's box starts from.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using Cells = std::vector<BBox>;

// One grouping case: the input cells and the tables cells_to_tables must return, each table's
// cells in the order given; the name is printed when the case fails.
struct GroupCase {
  const char* name;
  Cells cells;
  std::vector<Cells> expected;
};

TEST(CellsToTablesTest, Grouping) {
  const BBox a{0, 0, 10, 10};
  const BBox b{10, 0, 20, 10};
  const BBox c{20, 0, 30, 10};
  // The smallest double above 10, so this corner misses a's corner by one bit; the case shows that
  // corners must match exactly, with no tolerance.
  const double next_to_10 = std::nextafter(10.0, 11.0);
  // Cells link only through a shared corner point, a group of one cell is dropped, and a table
  // lists its cells in visiting order. For example, in {a, c, far, b} the walk starts at a (index
  // 0), reaches b, and only then reaches c through b.
  const std::vector<GroupCase> cases = {
      {"no cells", {}, {}},
      {"an isolated cell is no table", {a}, {}},
      {"isolated cells only", {a, {40, 40, 50, 50}, {0, 20, 10, 30}}, {}},
      {"a diagonal pair sharing one corner", {a, {10, 10, 20, 20}}, {{a, {10, 10, 20, 20}}}},
      {"a shared part of a side without a corner links nothing", {a, {10, 2, 20, 8}}, {}},
      {"-0.0 and 0.0 corners link", {{-0.0, 0, 1, 1}, {-1, -1, 0, 0}},
       {{{-0.0, 0, 1, 1}, {-1, -1, 0, 0}}}},
      {"a corner off by one bit does not", {a, {next_to_10, 0, 20, 10}}, {}},
      // c links to b only; b is reached from a and queued before c.
      {"breadth-first from the lowest index", {a, c, {50, 50, 60, 60}, b}, {{a, b, c}}},
      {"a repeated cell is linked to itself and its twin", {a, a}, {{a, a}}},
  };
  // Each case is named on failure, so one bad grouping does not hide the others.
  for (const GroupCase& t : cases) EXPECT_EQ(cells_to_tables(t.cells), t.expected) << t.name;
}

TEST(CellsToTablesTest, TablesComeTopToBottomThenLeftToRight) {
  // low sits at top 100, high at top 50 near x 0, and high_right at top 50 near x 300, so the
  // expected order high, high_right, low is by top first and left second.
  const Cells low = {{0, 100, 10, 110}, {10, 100, 20, 110}};
  const Cells high = {{0, 50, 10, 60}, {10, 50, 20, 60}};
  const Cells high_right = {{300, 50, 310, 60}, {300, 60, 310, 70}};
  Cells input;
  // The input order low, high_right, high differs from the expected output, so a pass cannot come
  // from keeping the input order.
  for (const Cells* t : {&low, &high_right, &high}) input.insert(input.end(), t->begin(), t->end());
  EXPECT_EQ(cells_to_tables(input), (std::vector<Cells>{high, high_right, low}));

  // The top-left cell is chosen by top first: this table's key is (50, 300), though it also
  // holds a cell at x0 10, so it follows the table keyed (50, 200).
  const Cells tall = {{300, 50, 310, 60}, {10, 60, 300, 70}, {300, 60, 310, 70}};
  const Cells mid = {{200, 50, 210, 60}, {210, 50, 220, 60}};
  // tall goes first in the input, so mid leading the output comes from its key (50, 200) sorting
  // before (50, 300).
  Cells tall_first = tall;
  tall_first.insert(tall_first.end(), mid.begin(), mid.end());
  const std::vector<Cells> got = cells_to_tables(tall_first);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], mid);
  // Only the second table's size is checked here; its cell order is not asserted.
  EXPECT_EQ(got[1].size(), 3u);
}

// Each edge is folded separately over the finite values: x0 is min(5, 2) = 2, top is min(20, 10) =
// 10, x1 is max(15, 8) = 15 and bottom is max(30, 25) = 30.
TEST(TableTest, BoundingBoxIgnoresNaN) {
  const Table t{{{5, 20, 15, 30}, {kNaN, 10, 8, kNaN}, {2, kNaN, kNaN, 25}}};
  EXPECT_EQ(t.bbox(), (BBox{2, 10, 15, 30}));
  // With no cells the folds keep their starting values, so the box is inverted: +inf at x0 and
  // top, -inf at x1 and bottom.
  EXPECT_EQ(Table{}.bbox(), (BBox{kInf, kInf, -kInf, -kInf}));
}

using Row = std::vector<std::optional<BBox>>;

// Reduces each CellGroup to its slot vector so row cases can be written as plain nested lists.
std::vector<Row> rows_of(const Cells& cells) {
  std::vector<Row> out;
  for (const CellGroup& g : Table{cells}.rows()) out.push_back(g.cells);
  return out;
}

struct RowCase {
  const char* name;
  Cells cells;
  std::vector<Row> expected;
};

// Each row gets one slot per distinct x0 in the whole table, and a slot stays empty when no cell
// of that row starts there. Rows are ordered by top whatever the input order: {merged, tr, tl}
// still yields the tl/tr row first.
TEST(TableTest, Rows) {
  const BBox tl{0, 0, 10, 10};
  const BBox tr{10, 0, 20, 10};
  const BBox merged{0, 10, 20, 20};
  const std::optional<BBox> none;
  // For the drift case, 3e-16 is beyond 2^-52 (about 2.2e-16) from the first top, yet all four
  // cells share a row because each step is only 1e-16.
  const std::vector<RowCase> cases = {
      {"no cells", {}, {}},
      {"one cell", {tl}, {{tl}}},
      {"a merged cell fills its own column only", {merged, tr, tl}, {{tl, tr}, {merged, none}}},
      {"a row lacking the leftmost position",
       {{0, 0, 10, 20}, {10, 0, 20, 10}, {10, 10, 20, 20}},
       {{BBox{0, 0, 10, 20}, BBox{10, 0, 20, 10}}, {none, BBox{10, 10, 20, 20}}}},
      {"tops within 2^-52 share a row", {{0, 0, 1, 1}, {1, 1e-17, 2, 1}},
       {{BBox{0, 0, 1, 1}, BBox{1, 1e-17, 2, 1}}}},
      {"tops 100 and 100.0000001 do not", {{0, 100, 1, 101}, {1, 100.0000001, 2, 101}},
       {{BBox{0, 100, 1, 101}, none}, {none, BBox{1, 100.0000001, 2, 101}}}},
      // Each top is within 2^-52 of the one before it, not of the first.
      {"a row drifts along its cells",
       {{0, 0, 1, 1}, {1, 1e-16, 2, 1}, {2, 2e-16, 3, 1}, {3, 3e-16, 4, 1}},
       {{BBox{0, 0, 1, 1}, BBox{1, 1e-16, 2, 1}, BBox{2, 2e-16, 3, 1},
         BBox{3, 3e-16, 4, 1}}}},
      {"the later cell at one position wins", {{0, 0, 5, 10}, {0, 0, 10, 10}},
       {{BBox{0, 0, 10, 10}}}},
      {"-0.0 and 0.0 are one position", {{-0.0, 0, 5, 5}, {0.0, 5, 5, 10}},
       {{BBox{-0.0, 0, 5, 5}}, {BBox{0.0, 5, 5, 10}}}},
      {"a NaN top opens its own row", {{0, 0, 1, 1}, {1, kNaN, 2, 1}, {2, 0, 3, 1}},
       {{BBox{0, 0, 1, 1}, none, BBox{2, 0, 3, 1}}, {none, BBox{1, kNaN, 2, 1}, none}}},
      {"an infinite position is one column",
       {{0, 0, 10, 10}, {kInf, 0, kInf, 10}, {kInf, 10, kInf, 20}},
       {{BBox{0, 0, 10, 10}, BBox{kInf, 0, kInf, 10}}, {none, BBox{kInf, 10, kInf, 20}}}},
  };
  // Sizes are asserted before indexing, so a wrong row or slot count stops the case instead of
  // reading past the end.
  for (const RowCase& c : cases) {
    const std::vector<Row> got = rows_of(c.cells);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t r = 0; r < got.size(); ++r) {
      ASSERT_EQ(got[r].size(), c.expected[r].size()) << c.name << " row " << r;
      for (std::size_t s = 0; s < got[r].size(); ++s) {
        // Compare by bits, so NaN cells and signed zeros are checked exactly.
        const auto bits = [](const std::optional<BBox>& b) {
          return b ? std::optional(BBoxKey::of(*b)) : std::nullopt;
        };
        EXPECT_EQ(bits(got[r][s]), bits(c.expected[r][s])) << c.name << " row " << r << " slot "
                                                           << s;
      }
    }
  }
}

// Three vertical and three horizontal lines at 0, 10 and 20, each spanning 0 to 20, form a 2 by 2
// grid, which goes through intersections, cells and grouping into one table.
TEST(TablePipelineTest, GridLinesBecomeOneTableOfRows) {
  std::vector<EdgeObj> edges;
  for (double x : {0.0, 10.0, 20.0}) edges.push_back(vertical(x, 0, 20));
  for (double y : {0.0, 10.0, 20.0}) edges.push_back(horizontal(y, 0, 20));
  const SweepResult swept = edges_to_intersections(edges, 3.0, 3.0);
  const std::vector<Cells> tables = cells_to_tables(intersections_to_cells(swept.store,
                                                                          swept.intersections));
  // All four grid cells share corners, so they must come out as a single table.
  ASSERT_EQ(tables.size(), 1u);
  const Table t{tables[0]};
  EXPECT_EQ(t.bbox(), (BBox{0, 0, 20, 20}));
  // Rows are ordered by top and slots by x0, giving the top pair first and the bottom pair second.
  EXPECT_EQ(rows_of(t.cells),
            (std::vector<Row>{{BBox{0, 0, 10, 10}, BBox{10, 0, 20, 10}},
                              {BBox{0, 10, 10, 20}, BBox{10, 10, 20, 20}}}));
}

}  // namespace
}  // namespace veltrin::table
