// The table finder: edges from strategies and explicit lines (names, kinds, order), cropping,
// the text strategy end to end, and both arena kinds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "char_builders.hpp"
#include "core/layout/table/finder.hpp"
#include "core/layout/table/word_edges.hpp"
#include "core/layout/table/words.hpp"
#include "edge_builders.hpp"

namespace veltrin::table {
namespace {

using testing::CharMaker;
using testing::horizontal;
using testing::vertical;
constexpr auto kV = Orientation::Vertical;
constexpr auto kH = Orientation::Horizontal;

// The page rectangle repeats the box, and force_crop is off unless asked for.
PageGeometry page(BBox box, bool force_crop = false) {
  return {box, Rect{box.x0, box.top, box.x1, box.bottom}, 0.0, force_crop};
}
const PageGeometry kPage = page({0, 0, 400, 400});

// With both strategies set to none, only the explicit lines produce edges.
TableSettings explicit_only(std::vector<ExplicitLine> v, std::vector<ExplicitLine> h) {
  TableSettings s;
  s.vertical_strategy = "none";
  s.horizontal_strategy = "none";
  s.explicit_vertical_lines = std::move(v);
  s.explicit_horizontal_lines = std::move(h);
  return s;
}

// Verticals at 100, 200 and 300 and horizontals at 50 and 80 make two cells side by side. p at x
// 149..151 lies in the first and q at 249..251 in the second, giving one table of one row.
TEST(FinderTest, ExplicitCoordinatesSpanThePageBox) {
  CharMaker ch;
  const std::vector<CharObj> chars = {ch("p", 149, 64, 151, 66), ch("q", 249, 64, 251, 66)};
  const TableSettings s = explicit_only(
      {ExplicitCoord{100}, ExplicitCoord{200}, ExplicitCoord{300}},
      {ExplicitCoord{50}, ExplicitCoord{80}});
  EXPECT_EQ(extract_tables_from_objects(chars, {}, kPage, s, ch.lookup()),
            (std::vector<TableText>{{{"p", "q"}}}));

  // Two vertical lines make a single cell, which is no table.
  const TableSettings one_cell = explicit_only({ExplicitCoord{100}, ExplicitCoord{200}},
                                               {ExplicitCoord{50}, ExplicitCoord{80}});
  EXPECT_TRUE(extract_tables_from_objects(chars, {}, kPage, one_cell, ch.lookup()).empty());

  const TableFinder finder = TableFinder::from_objects({}, {}, page({10, 20, 30, 40}),
                                                       explicit_only({ExplicitCoord{15}},
                                                                     {ExplicitCoord{25}}),
                                                       ch.lookup());
  // An explicit coordinate spans the page box across its axis: the vertical at 15 runs from top 20
  // to bottom 40 and the horizontal at 25 from x 10 to 30, with vertical edges first.
  EXPECT_EQ(finder.get_edges(),
            (std::vector<EdgeObj>{{15, 15, 20, 40, 0, 20, kV, kExplicitEdge},
                                  {10, 30, 25, 25, 20, 0, kH, kExplicitEdge}}));
}

// Ruling lines of a one-row, two-column table from x0 over 100 units, from y 10 to 60.
std::vector<EdgeObj> two_cells(double x0) {
  return {vertical(x0, 10, 60),         vertical(x0 + 50, 10, 60), vertical(x0 + 100, 10, 60),
          horizontal(10, x0, x0 + 100), horizontal(60, x0, x0 + 100)};
}

// Only the vertical strategy varies; the horizontal one keeps its default. Names must match
// exactly, and an unknown name finds nothing instead of failing.
TEST(FinderTest, StrategyNamesAreExact) {
  CharMaker ch;
  struct Case {
    std::string name;
    std::size_t tables;
  };
  const std::vector<Case> cases = {
      {"lines", 1}, {"lines_strict", 1}, {"Lines", 0}, {"line", 0}, {"", 0}, {"lines ", 0},
  };
  for (const Case& t : cases) {
    TableSettings s;
    s.vertical_strategy = t.name;
    EXPECT_EQ(extract_tables_from_objects({}, two_cells(0), kPage, s, ch.lookup()).size(),
              t.tables)
        << '"' << t.name << '"';
  }
}

// Expected order: page vertical edges, then explicit vertical ones in listing order, then page
// horizontal edges and explicit horizontal ones in the same way.
TEST(FinderTest, EdgeKindsAndOrder) {
  CharMaker ch;
  const EdgeObj page_v = vertical(1, 0, 50);
  const EdgeObj page_h = horizontal(2, 0, 50);
  const EdgeObj page_rect_v = vertical(3, 0, 50, kRectEdge);
  const EdgeObj page_curve_h = horizontal(4, 0, 50, kCurveEdge);
  const EdgeObj page_short_v = vertical(9, 0, 0.5);  // below the prefilter length of 1
  const std::vector<EdgeObj> page_edges = {page_v, page_h, page_rect_v, page_curve_h,
                                           page_short_v};

  TableSettings s;
  s.explicit_vertical_lines = {
      ExplicitCoord{5},
      ExplicitEdge{horizontal(6, 0, 10)},  // the wrong orientation: ignored
      ExplicitEdge{vertical(7, 0, 10, kRectEdge)},
      ExplicitRect{{20, 30, 40, 60}},
      ExplicitCurve{{{50, 0}, {50, 10}, {60, 10}}},
  };
  s.explicit_horizontal_lines = {ExplicitCoord{8}, ExplicitRect{{20, 30, 40, 60}}};

  const TableFinder finder = TableFinder::from_objects({}, page_edges, page({0, 0, 100, 100}), s,
                                                       ch.lookup());
  // The explicit rect adds only its sides along the list's axis: x 20 and 40 in the vertical list,
  // y 30 and 60 in the horizontal one. The curve adds its vertical segment at x 50 but not its
  // horizontal one, and explicit coordinates span the whole page box 0..100.
  const std::vector<EdgeObj> expected = {
      page_v,
      page_rect_v,
      {5, 5, 0, 100, 0, 100, kV, kExplicitEdge},
      vertical(7, 0, 10, kRectEdge),
      vertical(20, 30, 60, kRectEdge),
      vertical(40, 30, 60, kRectEdge),
      vertical(50, 0, 10, kCurveEdge),
      page_h,
      page_curve_h,
      {0, 100, 8, 8, 100, 0, kH, kExplicitEdge},
      horizontal(30, 20, 40, kRectEdge),
      horizontal(60, 20, 40, kRectEdge),
  };
  EXPECT_EQ(finder.get_edges(), expected);

  // The strict strategy keeps only the page's drawn lines; explicit lines stay as they are.
  s.vertical_strategy = "lines_strict";
  s.horizontal_strategy = "lines_strict";
  // The strict result is the full one without the page's rect and curve edges, in the same order.
  std::vector<EdgeObj> strict = expected;
  std::erase(strict, page_rect_v);
  std::erase(strict, page_curve_h);
  EXPECT_EQ(TableFinder::from_objects({}, page_edges, page({0, 0, 100, 100}), s, ch.lookup())
                .get_edges(),
            strict);
}

// Words "r<row>c<col>" of 4 characters in a 3 x 3 grid: columns at x0 0, 50, 100 (20 wide),
// rows at top 0, 20, 40 (10 high).
std::vector<CharObj> word_grid(CharMaker& ch) {
  std::vector<CharObj> chars;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const std::string text = "r" + std::to_string(r) + "c" + std::to_string(c);
      // Each word's characters come from the maker's run placed at x c * 50 and y r * 20.
      for (const CharObj& x : ch.run(text, c * 50.0, r * 20.0)) chars.push_back(x);
    }
  }
  return chars;
}

TableSettings text_strategy() {
  TableSettings s;
  s.vertical_strategy = "text";
  s.horizontal_strategy = "text";
  return s;
}

// Word columns start at 0, 50 and 100 and the last ends at 120, giving four vertical edges. The
// row tops and bottoms at 0, 10, 20, 30, 40 and 50 give six horizontal edges and so five rows, of
// which the second and fourth hold no words.
TEST(FinderTest, TextStrategy) {
  CharMaker ch;
  const std::vector<CharObj> chars = word_grid(ch);
  TableSettings s = text_strategy();
  // Columns give edges at 0, 50, 100 and 120; every word row gives its top and bottom, so the
  // rows between the words are empty.
  const TableText expected = {{"r0c0", "r0c1", "r0c2"},
                              {"", "", ""},
                              {"r1c0", "r1c1", "r1c2"},
                              {"", "", ""},
                              {"r2c0", "r2c1", "r2c2"}};
  EXPECT_EQ(extract_tables_from_objects(chars, {}, kPage, s, ch.lookup()),
            std::vector<TableText>{expected});

  // Text for the vertical direction, lines for the horizontal one: only the vertical edges
  // come from the words.
  s.horizontal_strategy = "lines";
  // The page's vertical edge at 300 is ignored because vertical edges now come from the words,
  // while its horizontal edge at 0 is kept.
  const std::vector<EdgeObj> page_edges = {vertical(300, 0, 50), horizontal(0, 0, 120)};
  std::vector<EdgeObj> want =
      words_to_edges_v(extract_words(chars, s.text_settings, ch.lookup()), 3);
  ASSERT_EQ(want.size(), 4u);
  want.push_back(page_edges[1]);
  EXPECT_EQ(TableFinder::from_objects(chars, page_edges, kPage, s, ch.lookup()).get_edges(),
            want);
}

// With force_crop the page box is 0..100. A table from 100 to 200 only touches its right side and
// is dropped, and one from 90 to 190 overlaps and is kept. Without cropping, a table from 300 to
// 400 is kept although it lies outside.
TEST(FinderTest, ForceCropKeepsTablesOverlappingThePage) {
  CharMaker ch;
  struct Case {
    const char* name;
    double x0;
    bool force_crop;
    std::size_t tables;
  };
  const std::vector<Case> cases = {
      {"touching the page box along its side", 100, true, 0},
      {"overlapping it", 90, true, 1},
      {"outside without cropping", 300, false, 1},
  };
  for (const Case& t : cases) {
    const std::vector<TableText> got = extract_tables_from_objects(
        {}, two_cells(t.x0), page({0, 0, 100, 100}, t.force_crop), {}, ch.lookup());
    ASSERT_EQ(got.size(), t.tables) << t.name;
    // A kept table is whole: both its cells, not only the part on the page.
    if (!got.empty()) {
      EXPECT_EQ(got[0], (TableText{{"", ""}})) << t.name;
    }
  }
}

// With default settings, words alone give no edges, so neither input finds a table.
TEST(FinderTest, NothingToFind) {
  CharMaker ch;
  const std::vector<CharObj> chars = word_grid(ch);
  EXPECT_TRUE(extract_tables_from_objects(chars, {}, kPage, {}, ch.lookup()).empty());
  EXPECT_TRUE(extract_tables_from_objects({}, {}, kPage, {}, ch.lookup()).empty());
}

// Running on the arena and on its context gives the same tables.
TEST(FinderTest, BothArenaKindsAgree) {
  CharMaker ch;
  const std::vector<CharObj> chars = word_grid(ch);
  const TableSettings s = text_strategy();
  const std::vector<TableText> from_arena =
      extract_tables_from_objects(chars, {}, kPage, s, ch.arena());
  const ArenaContext ctx = ch.arena().context();
  EXPECT_EQ(extract_tables_from_objects(chars, {}, kPage, s, ctx), from_arena);
  EXPECT_EQ(from_arena.size(), 1u);
}

}  // namespace
}  // namespace veltrin::table
