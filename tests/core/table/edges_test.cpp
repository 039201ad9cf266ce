// Edges from rectangles, polylines and words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/layout/table/edges.hpp"
#include "core/layout/table/word_edges.hpp"

namespace veltrin::table {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kH = Orientation::Horizontal;
constexpr auto kV = Orientation::Vertical;
// An empty orientation, as curve_to_edges gives to slanted segments.
constexpr std::optional<Orientation> kNone;

// Arguments follow EdgeObj's field order, so expectations read as x0, x1, top, bottom, width,
// height, orientation, type.
EdgeObj edge(double x0, double x1, double top, double bottom, double width, double height,
             std::optional<Orientation> orientation, std::string_view type) {
  return {x0, x1, top, bottom, width, height, orientation, type};
}

// doctop is set equal to top, and width and height follow from the box.
WordObj word(double x0, double top, double x1, double bottom) {
  return {.text = "w", .x0 = x0, .x1 = x1, .top = top, .bottom = bottom, .doctop = top,
          .width = x1 - x0, .height = bottom - top};
}

// The box reads x0, top, x1, bottom. rect_to_edges gives the top and bottom sides as horizontal
// edges, then the left and right sides as vertical ones, with lengths 30 - 10 = 20 and 50 - 20 =
// 30.
TEST(RectToEdgesTest, FourSidesInOrder) {
  EXPECT_EQ(rect_to_edges({10, 20, 30, 50}), (std::vector<EdgeObj>{
                                                 edge(10, 30, 20, 20, 20, 0, kH, kRectEdge),
                                                 edge(10, 30, 50, 50, 20, 0, kH, kRectEdge),
                                                 edge(10, 10, 20, 50, 0, 30, kV, kRectEdge),
                                                 edge(30, 30, 20, 50, 0, 30, kV, kRectEdge),
                                             }));
  // Taken as given: an inverted box gives negative lengths.
  EXPECT_EQ(rect_to_edges({30, 50, 10, 20}), (std::vector<EdgeObj>{
                                                 edge(30, 10, 50, 50, -20, 0, kH, kRectEdge),
                                                 edge(30, 10, 20, 20, -20, 0, kH, kRectEdge),
                                                 edge(30, 30, 50, 20, 0, -30, kV, kRectEdge),
                                                 edge(10, 10, 50, 20, 0, -30, kV, kRectEdge),
                                             }));
}

struct CurveCase {
  const char* name;
  std::vector<Point> points;
  std::vector<EdgeObj> expected;
};

// Each consecutive pair of points gives one edge bounded by the min and max of its two ends, so n
// points give n - 1 edges and fewer than two give none. A zero-length segment comes out vertical,
// so the vertical test is tried before the horizontal one.
TEST(CurveToEdgesTest, TableOfCases) {
  // The double machine epsilon: a difference strictly below it counts as aligned, one equal to it
  // does not.
  constexpr double eps = 2.220446049250313e-16;
  const CurveCase cases[] = {
      {"no point", {}, {}},
      {"one point", {{1, 2}}, {}},
      {"vertical then horizontal",
       {{0, 0}, {0, 10}, {5, 10}},
       {edge(0, 0, 0, 10, 0, 10, kV, kCurveEdge), edge(0, 5, 10, 10, 5, 0, kH, kCurveEdge)}},
      {"slanted keeps no orientation",
       {{0, 0}, {3, 4}},
       {edge(0, 3, 0, 4, 3, 4, kNone, kCurveEdge)}},
      {"ends given backwards", {{5, 10}, {0, 10}}, {edge(0, 5, 10, 10, 5, 0, kH, kCurveEdge)}},
      {"1e-16 apart in x is vertical",
       {{0, 0}, {1e-16, 5}},
       {edge(0, 1e-16, 0, 5, 1e-16, 5, kV, kCurveEdge)}},
      {"1e-15 apart in x, 1e-17 in y is horizontal",
       {{0, 0}, {1e-15, 1e-17}},
       {edge(0, 1e-15, 0, 1e-17, 1e-15, 1e-17, kH, kCurveEdge)}},
      {"epsilon apart in x is not vertical",
       {{0, 0}, {eps, 5}},
       {edge(0, eps, 0, 5, eps, 5, kNone, kCurveEdge)}},
      {"epsilon apart in y is not horizontal",
       {{0, 0}, {10, eps}},
       {edge(0, 10, 0, eps, 10, eps, kNone, kCurveEdge)}},
      {"zero length is vertical", {{7, 7}, {7, 7}}, {edge(7, 7, 7, 7, 0, 0, kV, kCurveEdge)}},
      {"NaN x is ignored by min and max",
       {{kNaN, 3}, {5, 3}},
       {edge(5, 5, 3, 3, 0, 0, kH, kCurveEdge)}},
  };
  // The NaN case shows that orientation is not read from the stored bounds: min and max skip the
  // NaN and give x0 = x1 = 5, yet the segment is not vertical, because the x difference involving
  // NaN fails the vertical test while the equal y values pass the horizontal one.
  for (const CurveCase& c : cases) {
    EXPECT_EQ(curve_to_edges(c.points, kCurveEdge), c.expected) << c.name;
  }
  // object_type takes whatever type is passed in.
  EXPECT_EQ(curve_to_edges(std::vector<Point>{{0, 0}, {0, 1}}, kExplicitEdge)[0].object_type,
            "explicit_edge");
}

// Tops 100.0, 100.6 and 101.5 step by 0.6 and 0.9 and chain into one row. That row gives one edge
// at its top 100 and one at its bottom 111.5, both from the least x0 10 to the greatest x1 60.
TEST(WordsToEdgesHTest, RowsChainAndSpanAllKeptRows) {
  const std::vector<WordObj> chained = {word(10, 100.0, 20, 110.0), word(30, 100.6, 40, 110.6),
                                        word(50, 101.5, 60, 111.5)};
  EXPECT_EQ(words_to_edges_h(chained, 1), (std::vector<EdgeObj>{
                                              edge(10, 60, 100, 100, 50, 0, kH, kWordEdge),
                                              edge(10, 60, 111.5, 111.5, 50, 0, kH, kWordEdge),
                                          }));

  // Without the middle word the tops are 1.5 apart and split into two rows, each with its own top
  // and bottom edge. The rows come by top although the input lists 101.5 first, and both still
  // span 10 to 60.
  const std::vector<WordObj> two_rows = {word(50, 101.5, 60, 111.5), word(10, 100.0, 20, 110.0)};
  EXPECT_EQ(words_to_edges_h(two_rows, 1), (std::vector<EdgeObj>{
                                               edge(10, 60, 100, 100, 50, 0, kH, kWordEdge),
                                               edge(10, 60, 110, 110, 50, 0, kH, kWordEdge),
                                               edge(10, 60, 101.5, 101.5, 50, 0, kH, kWordEdge),
                                               edge(10, 60, 111.5, 111.5, 50, 0, kH, kWordEdge),
                                           }));
}

TEST(WordsToEdgesHTest, Threshold) {
  // Row at 0 has two words, row at 20 three: threshold 3 keeps only the second, and the edges
  // span only that row.
  const std::vector<WordObj> words = {word(0, 0, 5, 8),    word(90, 0, 99, 8),
                                      word(10, 20, 15, 28), word(20, 20, 25, 28),
                                      word(30, 20, 35, 28)};
  // The kept row spans x 10 to 35, width 25, with edges at its top 20 and bottom 28. The dropped
  // row at 0 adds nothing to the extent.
  EXPECT_EQ(words_to_edges_h(words, 3), (std::vector<EdgeObj>{
                                            edge(10, 35, 20, 20, 25, 0, kH, kWordEdge),
                                            edge(10, 35, 28, 28, 25, 0, kH, kWordEdge),
                                        }));
  EXPECT_EQ(words_to_edges_h(words, 2).size(), 4u);  // a count equal to the threshold is kept
  EXPECT_TRUE(words_to_edges_h(words, 4).empty());
  // Empty input gives no edges, even with a threshold of 0 that would admit any row.
  EXPECT_TRUE(words_to_edges_h({}, 0).empty());
  EXPECT_TRUE(words_to_edges_h({}, 1).empty());
}

// Three words at x0 10 meet the threshold of 3. They give an edge at their left side 10 and a
// closing edge at their right side 20, both from the least top 0 to the greatest bottom 50.
TEST(WordsToEdgesVTest, OneColumnGivesLeftAndClosingEdge) {
  const std::vector<WordObj> words = {word(10, 0, 20, 10), word(10, 20, 20, 30),
                                      word(10, 40, 20, 50)};
  EXPECT_EQ(words_to_edges_v(words, 3), (std::vector<EdgeObj>{
                                            edge(10, 10, 0, 50, 0, 50, kV, kWordEdge),
                                            edge(20, 20, 0, 50, 0, 50, kV, kWordEdge),
                                        }));
  EXPECT_TRUE(words_to_edges_v(words, 4).empty());
  EXPECT_TRUE(words_to_edges_v({}, 0).empty());
}

// The column at x0 20 starts exactly where the column at 10 ends, so it counts as overlapping and
// is dropped. Its right side 30 never becomes the closing edge, which stays at 20.
TEST(WordsToEdgesVTest, TouchingColumnIsDropped) {
  std::vector<WordObj> words;
  for (double top : {0.0, 20.0, 40.0}) {
    words.push_back(word(10, top, 20, top + 10));
    words.push_back(word(20, top, 30, top + 10));
  }
  EXPECT_EQ(words_to_edges_v(words, 3), (std::vector<EdgeObj>{
                                            edge(10, 10, 0, 50, 0, 50, kV, kWordEdge),
                                            edge(20, 20, 0, 50, 0, 50, kV, kWordEdge),
                                        }));
}

TEST(WordsToEdgesVTest, LargerClusterWinsAndEdgesShareOneExtent) {
  // Column A: three words at x0 10 (10..15). Column B: four words at x0 12 (12..40), which
  // overlaps A. B's clusters come first, so A is dropped although it lies further left.
  std::vector<WordObj> words;
  for (double top : {0.0, 20.0, 40.0}) words.push_back(word(10, top, 15, top + 10));
  for (double top : {0.0, 20.0, 40.0, 60.0}) words.push_back(word(12, top, 40, top + 10));
  // Column B's four words give its left edge 12 and closing edge 40, and the extent 0 to 70 comes
  // from B's words alone.
  EXPECT_EQ(words_to_edges_v(words, 3), (std::vector<EdgeObj>{
                                            edge(12, 12, 0, 70, 0, 70, kV, kWordEdge),
                                            edge(40, 40, 0, 70, 0, 70, kV, kWordEdge),
                                        }));

  // Two separate columns: the edges come by x0, all from the least top to the greatest bottom,
  // and the closing edge lies at the greatest right side.
  std::vector<WordObj> apart;
  for (double top : {0.0, 20.0, 40.0, 60.0}) apart.push_back(word(100, top, 110, top + 10));
  for (double top : {10.0, 30.0, 50.0}) apart.push_back(word(10, top, 20, top + 5));
  // The column at 10 only covers 10 to 55, yet its edge runs 0 to 70 like the others.
  EXPECT_EQ(words_to_edges_v(apart, 3), (std::vector<EdgeObj>{
                                            edge(10, 10, 0, 70, 0, 70, kV, kWordEdge),
                                            edge(100, 100, 0, 70, 0, 70, kV, kWordEdge),
                                            edge(110, 110, 0, 70, 0, 70, kV, kWordEdge),
                                        }));
}

}  // namespace
}  // namespace veltrin::table
