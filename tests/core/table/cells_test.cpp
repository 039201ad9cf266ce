// Cells from intersection points: from swept ruling lines and from hand-made intersection maps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/layout/table/cells.hpp"
#include "core/layout/table/intersections.hpp"
#include "edge_builders.hpp"

namespace veltrin::table {
namespace {

using testing::horizontal;
using testing::vertical;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<BBox> cells_of(const std::vector<EdgeObj>& edges) {
  const SweepResult r = edges_to_intersections(edges, 3.0, 3.0);
  return intersections_to_cells(r.store, r.intersections);
}

// Full-length lines at the given positions.
std::vector<EdgeObj> grid(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<EdgeObj> edges;
  for (double x : xs) edges.push_back(vertical(x, ys.front(), ys.back()));
  for (double y : ys) edges.push_back(horizontal(y, xs.front(), xs.back()));
  return edges;
}

struct SweptCase {
  const char* name;
  std::vector<EdgeObj> edges;
  std::vector<BBox> expected;
};

TEST(CellsTest, FromSweptEdges) {
  std::vector<EdgeObj> missing_corner = grid({0, 20}, {0, 10, 20});
  missing_corner.push_back(vertical(10, 0, 10));  // no crossing at (10, 20)
  std::vector<EdgeObj> doubled = grid({0, 10}, {0, 10});
  doubled.push_back(vertical(10, 0, 10));  // an identical box is the same edge

  const std::vector<SweptCase> cases = {
      {"no edges", {}, {}},
      {"one crossing", {vertical(0, 0, 10), horizontal(5, 0, 10)}, {}},
      {"points along one horizontal line",
       {vertical(0, 0, 10), vertical(5, 0, 10), vertical(9, 0, 10), horizontal(5, 0, 10)},
       {}},
      {"points along one vertical line",
       {vertical(5, 0, 10), horizontal(0, 0, 10), horizontal(10, 0, 10)},
       {}},
      {"closed 2x2", grid({0, 10}, {0, 10}), {{0, 0, 10, 10}}},
      {"3x3: column by column, top to bottom",
       grid({0, 10, 20}, {0, 10, 20}),
       {{0, 0, 10, 10}, {0, 10, 10, 20}, {10, 0, 20, 10}, {10, 10, 20, 20}}},
      {"a missing corner closes a larger cell instead",
       missing_corner,
       {{0, 0, 10, 10}, {0, 10, 20, 20}, {10, 0, 20, 10}}},
      {"a side of two collinear edges meeting end to end joins nothing",
       {vertical(0, 0, 20), vertical(10, 0, 10), vertical(10, 10, 20), horizontal(0, 0, 10),
        horizontal(20, 0, 10)},
       {}},
      {"the same side as one edge", grid({0, 10}, {0, 20}), {{0, 0, 10, 20}}},
      {"identical boxes count as one edge", doubled, {{0, 0, 10, 10}}},
      {"edges overshooting the corners by the tolerance",
       {vertical(0, 2, 8), vertical(10, -2, 12), horizontal(0, 1, 9), horizontal(10, -3, 13)},
       {{0, 0, 10, 10}}},
  };
  for (const SweptCase& c : cases) EXPECT_EQ(cells_of(c.edges), c.expected) << c.name;
}

// An intersection map written out point by point, over a store of edges.
struct MapPoint {
  double x;
  double y;
  std::vector<VEdgeId> v;
  std::vector<HEdgeId> h;
};

std::vector<BBox> cells_of(const EdgeStore& store, const std::vector<MapPoint>& points) {
  IntersectionMap map;
  for (const MapPoint& p : points) map[{p.x, p.y}] = IntersectionIdx{p.v, p.h};
  return intersections_to_cells(store, map);
}

TEST(CellsTest, NearestBottomFirstThenNearestRight) {
  // P = (0, 0). Below it (0, 10) and (0, 20); right of it (5, 0) and (8, 0). No point at
  // (5, 10); (8, 10) and (5, 20) both close a rectangle.
  const EdgeStore store{
      {vertical(0, 0, 20), vertical(5, 0, 20), vertical(8, 0, 10)},
      {horizontal(0, 0, 8), horizontal(10, 0, 8), horizontal(20, 0, 5)}};
  const std::vector<MapPoint> points = {
      {0, 0, {0}, {0}},  {5, 0, {1}, {0}},  {8, 0, {2}, {0}},  {0, 10, {0}, {1}},
      {8, 10, {2}, {1}}, {0, 20, {0}, {2}}, {5, 20, {1}, {2}},
  };
  EXPECT_EQ(cells_of(store, points), (std::vector<BBox>{{0, 0, 8, 10}}));
}

TEST(CellsTest, CornersMatchExactlyAndEdgesByTheirBits) {
  const EdgeStore square{{vertical(0, 0, 10), vertical(10, 0, 10)},
                         {horizontal(0, 0, 10), horizontal(10, 0, 10)}};
  // The bottom-right crossing recorded a hair away from (10, 10) closes nothing.
  const double near = std::nextafter(10.0, 11.0);
  EXPECT_EQ(cells_of(square, {{0, 0, {0}, {0}},
                              {10, 0, {1}, {0}},
                              {0, 10, {0}, {1}},
                              {10, near, {1}, {1}}}),
            std::vector<BBox>{});
  // Points differing only in the sign of zero are one point.
  EXPECT_EQ(cells_of(square, {{-0.0, 0, {0}, {0}},
                              {10, -0.0, {1}, {0}},
                              {0, 10, {0}, {1}},
                              {10, 10, {1}, {1}}}),
            (std::vector<BBox>{{0, 0, 10, 10}}));
  // The same edge listed several times at one point is one key.
  EXPECT_EQ(cells_of(square, {{0, 0, {0, 0, 0}, {0, 0, 0}},
                              {10, 0, {1}, {0}},
                              {0, 10, {0, 0}, {1, 1}},
                              {10, 10, {1}, {1}}}),
            (std::vector<BBox>{{0, 0, 10, 10}}));

  // Left sides at x -0.0 and 0.0: the points are one column, but the edges are two keys,
  // so nothing joins (0, 0) to (0, 10).
  const EdgeStore signed_zero{
      {vertical(-0.0, 0, 10), vertical(0.0, 0, 10), vertical(10, 0, 10)},
      {horizontal(0, 0, 10), horizontal(10, 0, 10)}};
  EXPECT_EQ(cells_of(signed_zero, {{0, 0, {0}, {0}},
                                   {0, 10, {1}, {1}},
                                   {10, 0, {2}, {0}},
                                   {10, 10, {2}, {1}}}),
            std::vector<BBox>{});
  EXPECT_EQ(cells_of(signed_zero, {{0, 0, {0}, {0}},
                                   {0, 10, {0, 1}, {1, 1}},
                                   {10, 0, {2}, {0}},
                                   {10, 10, {2}, {1}}}),
            (std::vector<BBox>{{0, 0, 10, 10}}));
}

TEST(CellsTest, CoordinatesKeepTheirExactValues) {
  const EdgeStore square{{vertical(-0.0, 0, 10), vertical(10, 0, 10)},
                         {horizontal(-0.0, 0, 10), horizontal(10, 0, 10)}};
  const std::vector<BBox> cells = cells_of(square, {{-0.0, -0.0, {0}, {0}},
                                                    {10, 0, {1}, {0}},
                                                    {-0.0, 10, {0}, {1}},
                                                    {10, 10, {1}, {1}}});
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_TRUE(std::signbit(cells[0].x0));
  EXPECT_TRUE(std::signbit(cells[0].top));
}

TEST(CellsTest, NaNSortsAfterEveryNumberAndEqualsItself) {
  // The bottom side at y NaN: NaN lies below every number and (10, NaN) is found as a corner.
  const EdgeStore store{{vertical(0, 0, 10), vertical(10, 0, 10)},
                        {horizontal(0, 0, 10), horizontal(kNaN, 0, 10)}};
  const std::vector<BBox> cells = cells_of(store, {{10, kNaN, {1}, {1}},
                                                   {0, 0, {0}, {0}},
                                                   {10, 0, {1}, {0}},
                                                   {0, kNaN, {0}, {1}}});
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].x0, 0.0);
  EXPECT_EQ(cells[0].top, 0.0);
  EXPECT_EQ(cells[0].x1, 10.0);
  EXPECT_TRUE(std::isnan(cells[0].bottom));
}

TEST(CellsTest, TooManyCandidateCornersGiveNoCells) {
  // A square cell far away, and a long vertical and a long horizontal edge meeting at a corner,
  // crossed by short edges that close nothing: the corner tries every point below it against
  // every point to its right.
  std::vector<EdgeObj> edges = grid({1000, 1010}, {1000, 1010});
  edges.push_back(vertical(0, 0, 500));
  edges.push_back(horizontal(0, 0, 500));
  for (int i = 1; i <= 40; ++i) {
    edges.push_back(horizontal(10.0 * i, -2, 2));
    edges.push_back(vertical(10.0 * i, -2, 2));
  }
  const SweepResult r = edges_to_intersections(edges, 3.0, 3.0);
  const std::vector<BBox> square{{1000, 1000, 1010, 1010}};
  EXPECT_EQ(intersections_to_cells(r.store, r.intersections), square);
  EXPECT_EQ(intersections_to_cells(r.store, r.intersections, 3000), square);
  EXPECT_TRUE(intersections_to_cells(r.store, r.intersections, 1600).empty());
}

TEST(CellsTest, EdgeListsIntersect) {
  const auto key = [](double x) { return BBoxKey::of({x, 0, x, 1}); };
  std::vector<BBoxKey> a = {key(3), key(1), key(-1), key(1)};
  sort_dedup_edge_ids(a);
  // Ordered by the words, not by value: -1.0 has the sign bit set and sorts last.
  EXPECT_EQ(a, (std::vector<BBoxKey>{key(1), key(3), key(-1)}));
  std::vector<BBoxKey> b = {key(2), key(-1)};
  sort_dedup_edge_ids(b);
  std::vector<BBoxKey> c = {key(2), key(4)};
  sort_dedup_edge_ids(c);
  EXPECT_TRUE(edge_lists_intersect(a, b));
  EXPECT_TRUE(edge_lists_intersect(b, a));
  EXPECT_FALSE(edge_lists_intersect(a, c));
  EXPECT_FALSE(edge_lists_intersect(a, {}));
  EXPECT_FALSE(edge_lists_intersect({}, {}));
  EXPECT_FALSE(edge_lists_intersect(std::vector<BBoxKey>{key(0.0)},
                                    std::vector<BBoxKey>{key(-0.0)}));
}

}  // namespace
}  // namespace veltrin::table
