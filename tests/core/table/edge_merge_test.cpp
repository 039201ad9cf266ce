// Snapping, joining, merging and filtering of edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/layout/table/edge_filter.hpp"
#include "core/layout/table/edge_merge.hpp"
#include "edge_builders.hpp"

namespace veltrin::table {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kH = Orientation::Horizontal;
constexpr auto kV = Orientation::Vertical;

using testing::horizontal;
using testing::slanted;
using testing::vertical;

// Sorted x0 values 10, 11 and 13.5 lie 1 and 2.5 apart, each step within the tolerance of 3, so
// all three form one cluster although the outer two are 3.5 apart. The mean (10 + 11 + 13.5) / 3 =
// 11.5 becomes every x0.
TEST(SnapEdgesTest, ChainedClusterMovesToItsMean) {
  EdgeObj thick = vertical(13.5, 0, 10);
  thick.x1 = 14.0;  // a vertical edge with width: both sides move together
  thick.width = 0.5;
  const std::vector<EdgeObj> snapped =
      snap_edges({vertical(10.0, 0, 10), vertical(11.0, 5, 20), thick}, 3.0, 3.0);
  ASSERT_EQ(snapped.size(), 3u);
  for (const EdgeObj& e : snapped) EXPECT_EQ(e.x0, 11.5);
  EXPECT_EQ(snapped[0].x1, 11.5);
  // The thick edge moves by 11.5 - 13.5 = -2, so its x1 goes from 14 to 12 and its width of 0.5
  // survives unchanged.
  EXPECT_EQ(snapped[2].x1, 12.0);
  EXPECT_EQ(snapped[2].width, 0.5);
  // Snapping along x leaves the extent along y alone: top 5 and height 15 stay as built.
  EXPECT_EQ(snapped[1].top, 5.0);
  EXPECT_EQ(snapped[1].height, 15.0);
}

// The x tolerance of 40 covers the gap of 48.69 - 14.38 = 34.31, so the two edges form a single
// cluster.
TEST(SnapEdgesTest, AddsTheDifferenceRatherThanAssigningTheMean) {
  // mean = (48.69 + 14.38) / 2 = 31.535; 14.38 + (31.535 - 14.38) rounds to
  // 31.535000000000004, so the two edges end up at different positions.
  const std::vector<EdgeObj> snapped =
      snap_edges({vertical(48.69, 0, 10), vertical(14.38, 0, 10)}, 40.0, 0.0);
  ASSERT_EQ(snapped.size(), 2u);
  EXPECT_EQ(snapped[0].x0, 31.535);  // cluster order is input order: 48.69 first
  EXPECT_EQ(snapped[1].x0, 31.535000000000004);
  EXPECT_EQ(snapped[1].x1, 31.535000000000004);
  // Being apart, they are not joined.
  EXPECT_EQ(merge_edges({vertical(48.69, 0, 10), vertical(14.38, 0, 10)}, 40.0, 0.0, 3.0, 3.0)
                .size(),
            2u);
}

// Verticals at 10 and 30 are 20 apart and horizontals at 5 and 6 are 1 apart, so a tolerance of 3
// can cluster the horizontals but never the verticals.
TEST(SnapEdgesTest, OrderAndTolerancesPerAxis) {
  const std::vector<EdgeObj> input = {horizontal(5.0, 0, 10), vertical(30, 0, 10), slanted(),
                                      horizontal(6.0, 0, 10), vertical(10, 0, 10)};
  // Vertical edges first, by cluster; horizontal edges after; slanted ones left out.
  EXPECT_EQ(snap_edges(input, 3.0, 0.0),
            (std::vector<EdgeObj>{vertical(10, 0, 10), vertical(30, 0, 10),
                                  horizontal(5.0, 0, 10), horizontal(6.0, 0, 10)}));
  // Only y snapping: vertical edges keep their input order and positions.
  EXPECT_EQ(snap_edges(input, 0.0, 3.0),
            (std::vector<EdgeObj>{vertical(30, 0, 10), vertical(10, 0, 10),
                                  horizontal(5.5, 0, 10), horizontal(5.5, 0, 10)}));
  // A negative x tolerance and a NaN y tolerance both act like zero: no edge moves and each axis
  // keeps its input order.
  EXPECT_EQ(snap_edges(input, -1.0, kNaN),
            (std::vector<EdgeObj>{vertical(30, 0, 10), vertical(10, 0, 10),
                                  horizontal(5.0, 0, 10), horizontal(6.0, 0, 10)}));
}

// One case of join_edge_group: edges that share one position, the orientation that picks the axis
// to join along, and the largest gap between runs that still joins.
struct JoinCase {
  const char* name;
  std::vector<EdgeObj> edges;
  Orientation orientation;
  double tolerance;
  std::vector<EdgeObj> expected;
};

// Traces: a gap of 12 - 10 = 2 joins under 3 while 25 - 20 = 5 starts a new run; a gap of exactly
// 3 still joins; in the chain case 11 - 10 = 1 and then 17 - 15 = 2 are both measured from the
// run's extended end, giving 0..19.
TEST(JoinEdgeGroupTest, TableOfCases) {
  EdgeObj first_of_run = horizontal(5, 0, 10, kRectEdge);
  first_of_run.height = 0.25;  // fields across the axis come from the first edge of a run
  EdgeObj joined_run = first_of_run;
  // At tolerance 0 the overlapping 8..20 edge still joins, so only x1 and the width (20 - 0)
  // change while the type and height stay the first edge's.
  joined_run.x1 = 20;
  joined_run.width = 20;

  const JoinCase cases[] = {
      {"empty", {}, kH, 3.0, {}},
      {"gap within and beyond tolerance",
       {horizontal(5, 0, 10), horizontal(5, 12, 20), horizontal(5, 25, 30)},
       kH,
       3.0,
       {horizontal(5, 0, 20), horizontal(5, 25, 30)}},
      {"inclusive bound", {horizontal(5, 0, 10), horizontal(5, 13, 20)}, kH, 3.0,
       {horizontal(5, 0, 20)}},
      {"contained edge disappears", {horizontal(5, 0, 20), horizontal(5, 5, 10)}, kH, 3.0,
       {horizontal(5, 0, 20)}},
      {"sorted by start first", {horizontal(5, 12, 20), horizontal(5, 0, 10)}, kH, 3.0,
       {horizontal(5, 0, 20)}},
      {"chains over the extended end",
       {horizontal(5, 0, 10), horizontal(5, 11, 15), horizontal(5, 17, 19)},
       kH,
       2.0,
       {horizontal(5, 0, 19)}},
      {"vertical joins along top and bottom",
       {vertical(7, 12, 20), vertical(7, 0, 10), vertical(7, 30, 40)},
       kV,
       3.0,
       {vertical(7, 0, 20), vertical(7, 30, 40)}},
      {"joined edge keeps the first edge's fields",
       {first_of_run, horizontal(5, 8, 20, kLineEdge)},
       kH,
       0.0,
       {joined_run}},
      {"NaN start never joins", {horizontal(5, 0, 10), horizontal(5, kNaN, 4)}, kH, 3.0,
       {horizontal(5, 0, 10), horizontal(5, kNaN, 4)}},
  };
  for (const JoinCase& c : cases) {
    const std::vector<EdgeObj> got = join_edge_group(c.edges, c.orientation, c.tolerance);
    if (std::string_view(c.name) == "NaN start never joins") {
      // NaN != NaN, so compare field by field.
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0], c.expected[0]);
      // The NaN-started edge comes back unjoined and second, with its x1 of 4 intact.
      EXPECT_TRUE(std::isnan(got[1].x0));
      EXPECT_EQ(got[1].x1, 4);
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The ends meet at x 10, yet without snapping 5.0 and 5.1 fall into different position groups, so
// nothing joins and the input comes back unchanged.
TEST(MergeEdgesTest, JoiningNeedsExactlyEqualPositions) {
  const std::vector<EdgeObj> close = {horizontal(5.0, 0, 10), horizontal(5.1, 10, 20)};
  EXPECT_EQ(merge_edges(close, 0.0, 0.0, 3.0, 3.0), close);
  // Snapping brings them onto one line (the mean 5.05), and then they join.
  const std::vector<EdgeObj> merged = merge_edges(close, 3.0, 3.0, 3.0, 3.0);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].top, 5.05);
  EXPECT_EQ(merged[0].bottom, 5.05);
  EXPECT_EQ(merged[0].x0, 0.0);
  EXPECT_EQ(merged[0].x1, 20.0);
  // The width is recomputed over the joined run as 20 - 0.
  EXPECT_EQ(merged[0].width, 20.0);
}

// -0.0 and 0.0 compare equal and land in one group; the gap from bottom 10 to top 12 is 2, within
// the y join tolerance of 3.
TEST(MergeEdgesTest, SignedZerosShareOneGroup) {
  const std::vector<EdgeObj> merged =
      merge_edges({vertical(-0.0, 0, 10), vertical(0.0, 12, 20)}, 0.0, 0.0, 3.0, 3.0);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_TRUE(std::signbit(merged[0].x0));  // the first edge's position
  EXPECT_EQ(merged[0].top, 0.0);
  EXPECT_EQ(merged[0].bottom, 20.0);
  EXPECT_EQ(merged[0].height, 20.0);
}

// The output puts horizontal edges first, ordered by y and then x0, and vertical ones after,
// ordered by x and then top, the reverse of snap_edges. The two edges at x 30 stay apart because
// -15 to 0 is a gap of 15.
TEST(MergeEdgesTest, OutputOrderAndDroppedSlantedEdges) {
  const std::vector<EdgeObj> input = {vertical(30, 0, 10), slanted(),         vertical(0, 5, 10),
                                      vertical(30, -20, -15), horizontal(50, 0, 10),
                                      horizontal(20, 50, 60), horizontal(20, 0, 5),
                                      vertical(10, 0, 10)};
  const std::vector<EdgeObj> expected = {horizontal(20, 0, 5),   horizontal(20, 50, 60),
                                         horizontal(50, 0, 10),  vertical(0, 5, 10),
                                         vertical(10, 0, 10),    vertical(30, -20, -15),
                                         vertical(30, 0, 10)};
  EXPECT_EQ(merge_edges(input, 0.0, 0.0, 3.0, 3.0), expected);
  // Negative and NaN snap tolerances give the same result as zero ones.
  EXPECT_EQ(merge_edges(input, -1.0, kNaN, 3.0, 3.0), expected);
  // An input of only slanted edges yields nothing, with or without snapping.
  EXPECT_TRUE(merge_edges({slanted()}, 3.0, 3.0, 3.0, 3.0).empty());
  EXPECT_TRUE(merge_edges({slanted()}, 0.0, 0.0, 3.0, 3.0).empty());
}

TEST(MergeEdgesTest, JoinTolerancePerOrientation) {
  // Horizontal edges join along x under the x tolerance, vertical ones along y under the y one.
  const std::vector<EdgeObj> input = {horizontal(0, 0, 10), horizontal(0, 12, 20),
                                      vertical(50, 0, 10), vertical(50, 12, 20)};
  // The last two arguments are the join tolerances for x and y. Each gap here is 2, so only the
  // orientation whose tolerance is 3 joins.
  EXPECT_EQ(merge_edges(input, 0.0, 0.0, 3.0, 1.0),
            (std::vector<EdgeObj>{horizontal(0, 0, 20), vertical(50, 0, 10),
                                  vertical(50, 12, 20)}));
  EXPECT_EQ(merge_edges(input, 0.0, 0.0, 1.0, 3.0),
            (std::vector<EdgeObj>{horizontal(0, 0, 10), horizontal(0, 12, 20),
                                  vertical(50, 0, 20)}));
}

// Lengths sit at the boundary: a height of 3.0 passes a minimum of 3 while 2.999 does not, and the
// NaN height fails any minimum.
TEST(FilterEdgesTest, LengthTypeAndOrientation) {
  EdgeObj nan_height = vertical(1, 0, 10);
  nan_height.height = kNaN;
  const std::vector<EdgeObj> edges = {vertical(1, 0, 3.0),   vertical(2, 0, 2.999),
                                      vertical(3, 0, 10),    horizontal(4, 0, 0),
                                      slanted(),             horizontal(5, 0, 3, kRectEdge),
                                      nan_height};
  // With no orientation or type filter, the slanted edge (3 wide, 4 high) and the rect edge (3
  // wide) pass along with the long verticals. The zero-length horizontal and the NaN-height edge
  // drop out.
  EXPECT_EQ(filter_edges(edges, std::nullopt, std::nullopt, 3.0),
            (std::vector<EdgeObj>{vertical(1, 0, 3.0), vertical(3, 0, 10), slanted(),
                                  horizontal(5, 0, 3, kRectEdge)}));
  EXPECT_EQ(filter_edges(edges, kV, std::nullopt, 3.0),
            (std::vector<EdgeObj>{vertical(1, 0, 3.0), vertical(3, 0, 10)}));
  // A minimum of 0 lets the zero-length horizontal through. The other horizontal is a rect edge,
  // so this one is the only match.
  EXPECT_EQ(filter_edges(edges, kH, kLineEdge, 0.0),
            (std::vector<EdgeObj>{horizontal(4, 0, 0)}));
  EXPECT_EQ(filter_edges(edges, std::nullopt, kRectEdge, 1.0),
            (std::vector<EdgeObj>{horizontal(5, 0, 3, kRectEdge)}));
  // The type is compared by content, not by where its text lives.
  const std::string line = "line";
  // Of the line-typed edges only the one 10 high reaches 10; the slanted edge is a curve, and the
  // NaN-height one fails the comparison.
  EXPECT_EQ(filter_edges(edges, std::nullopt, std::string_view(line), 10.0),
            (std::vector<EdgeObj>{vertical(3, 0, 10)}));
  // A NaN minimum fails every comparison, so even the long edges are dropped.
  EXPECT_TRUE(filter_edges(edges, std::nullopt, std::nullopt, kNaN).empty());
}

}  // namespace
}  // namespace veltrin::table
