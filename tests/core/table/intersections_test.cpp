// The intersection sweep: which edges meet and where, the x-buckets and the active lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/layout/table/active_bucket.hpp"
#include "core/layout/table/intersections.hpp"
#include "core/layout/table/sweep_buckets.hpp"
#include "edge_builders.hpp"

namespace veltrin::table {
namespace {

using testing::horizontal;
using testing::slanted;
using testing::vertical;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One point of an intersection map, for comparing whole maps in point order.
struct Found {
  double x;
  double y;
  std::vector<VEdgeId> v;
  std::vector<HEdgeId> h;
  bool operator==(const Found&) const = default;
};

std::vector<Found> found_points(const IntersectionMap& map) {
  std::vector<Found> out;
  for (const auto& [p, idx] : map) out.push_back({p.x, p.y, idx.v, idx.h});
  std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
    return point_less({a.x, a.y}, {b.x, b.y});
  });
  return out;
}

std::vector<Found> sweep(const std::vector<EdgeObj>& edges, double x_tol = 3.0,
                         double y_tol = 3.0) {
  return found_points(edges_to_intersections(edges, x_tol, y_tol).intersections);
}

struct SweepCase {
  const char* name;
  std::vector<EdgeObj> edges;
  double x_tol;
  double y_tol;
  std::vector<Found> expected;
};

TEST(IntersectionSweepTest, TolerancesAndPoints) {
  const std::vector<SweepCase> cases = {
      {"vertical ends above the horizontal's tolerance band",
       {horizontal(50, 10, 100), vertical(102, 0, 40)}, 3, 3, {}},
      // 47 >= 50 - 3, and the removal at 47 + 3 = 50 sorts after the query at 50.
      {"vertical ends exactly at the band",
       {horizontal(50, 10, 100), vertical(102, 0, 47)}, 3, 3, {{102, 50, {0}, {0}}}},
      {"vertical right of the horizontal's end plus tolerance",
       {horizontal(50, 10, 100), vertical(104, 0, 80)}, 3, 3, {}},
      {"the point is the vertical's x, not the horizontal's end",
       {horizontal(50, 10, 100), vertical(103, 0, 80)}, 3, 3, {{103, 50, {0}, {0}}}},
      {"two verticals at one x give one point",
       {vertical(20, 0, 80), horizontal(50, 10, 100), vertical(20, 10, 60)}, 3, 3,
       {{20, 50, {0, 1}, {0, 0}}}},
      {"two horizontals at one top give one point",
       {horizontal(50, 60, 100), vertical(70, 0, 80), horizontal(50, 10, 90)}, 3, 3,
       {{70, 50, {0, 0}, {0, 1}}}},
      {"near miss within both tolerances still gives the exact point",
       {vertical(100, 0, 48), horizontal(50, 101, 200)}, 3, 3, {{100, 50, {0}, {0}}}},
      // The addition at 53 - 3 = 50 sorts before the query at 50, and 53 <= 50 + 3.
      {"vertical starting below within tolerance",
       {vertical(60, 53, 90), horizontal(50, 10, 100)}, 3, 3, {{60, 50, {0}, {0}}}},
      {"vertical starting just below the tolerance",
       {vertical(60, 53.5, 90), horizontal(50, 10, 100)}, 3, 3, {}},
      {"zero tolerance: only exact positions within the span",
       {vertical(10, 0, 10), vertical(20, 0, 10), vertical(20.000001, 0, 10),
        vertical(9.999999, 0, 10), horizontal(5, 10, 20), horizontal(10.5, 0, 30)},
       0, 0, {{10, 5, {1}, {0}}, {20, 5, {2}, {0}}}},
      {"ids are positions in the sorted lists",
       {horizontal(30, 0, 100), vertical(50, 0, 100), horizontal(10, 0, 100),
        vertical(20, 0, 100)},
       3, 3,
       {{20, 10, {0}, {0}}, {20, 30, {0}, {1}}, {50, 10, {1}, {0}}, {50, 30, {1}, {1}}}},
      {"edges without orientation meet nothing",
       {slanted(), vertical(1, 0, 10), horizontal(2, 0, 3)}, 3, 3, {{1, 2, {0}, {0}}}},
      {"no horizontal edges", {vertical(1, 0, 10), vertical(5, 0, 10)}, 3, 3, {}},
      {"no vertical edges", {horizontal(1, 0, 10), horizontal(5, 0, 10)}, 3, 3, {}},
      {"infinite x tolerance empties the page",
       {vertical(1, 0, 10), horizontal(5, 0, 10)}, kInf, 3, {}},
      {"x tolerance whose double overflows empties the page",
       {vertical(1, 0, 10), horizontal(5, 0, 10)}, 1e308, 3, {}},
      {"NaN tolerance meets nothing", {vertical(1, 0, 10), horizontal(5, 0, 10)}, kNaN, 3, {}},
      {"negative y tolerance narrows the band",
       {vertical(1, 0, 10), horizontal(5, 0, 10), horizontal(9, 0, 10)}, 3, -2,
       {{1, 5, {0}, {0}}}},
  };
  for (const SweepCase& c : cases) {
    EXPECT_EQ(sweep(c.edges, c.x_tol, c.y_tol), c.expected) << c.name;
  }
}

TEST(IntersectionSweepTest, StoreHoldsSortedEdgesWhateverTheMap) {
  const EdgeObj v_nan = vertical(kNaN, 0, 10);
  const std::vector<EdgeObj> edges = {vertical(5, 4, 9), horizontal(7, 0, 9), v_nan,
                                      slanted(),         vertical(5, 1, 9),   horizontal(2, 1, 9),
                                      vertical(-1, 0, 3)};
  const SweepResult r = edges_to_intersections(edges, kInf, 3.0);
  EXPECT_TRUE(r.intersections.empty());
  ASSERT_EQ(r.store.v.size(), 4u);
  EXPECT_EQ(r.store.v[0], vertical(-1, 0, 3));
  EXPECT_EQ(r.store.v[1], vertical(5, 1, 9));
  EXPECT_EQ(r.store.v[2], vertical(5, 4, 9));
  EXPECT_TRUE(std::isnan(r.store.v[3].x0));  // NaN sorts last
  EXPECT_EQ(r.store.h, (std::vector<EdgeObj>{horizontal(2, 1, 9), horizontal(7, 0, 9)}));
}

TEST(IntersectionSweepTest, NonFiniteVerticalPositionsStayOutOfTheSweepOnly) {
  // One vertical edge at an infinite or NaN x0 must not cost the page its other points.
  for (double bad : {kInf, -kInf, kNaN}) {
    const std::vector<EdgeObj> edges = {vertical(10, 0, 20), vertical(bad, 0, 20),
                                        horizontal(5, -kInf, kInf), horizontal(15, 0, 20)};
    const SweepResult r = edges_to_intersections(edges, 3.0, 3.0);
    ASSERT_EQ(r.store.v.size(), 2u) << bad;
    const VEdgeId good = r.store.v[0].x0 == 10 ? 0 : 1;  // -inf sorts first, NaN and +inf last
    EXPECT_EQ(found_points(r.intersections),
              (std::vector<Found>{{10, 5, {good}, {0}}, {10, 15, {good}, {1}}}))
        << bad;
  }
  // With no finite position at all there is nothing to meet.
  EXPECT_EQ(sweep({vertical(kInf, 0, 20), horizontal(5, -kInf, kInf)}), std::vector<Found>{});
}

TEST(IntersectionSweepTest, FarApartEdgesNeitherExhaustMemoryNorLosePoints) {
  // A bucket per 6 units between 0 and 1e12 would be 1.7e11 buckets.
  const std::vector<EdgeObj> edges = {vertical(0, 0, 10), vertical(1e12, 0, 10),
                                      horizontal(0, 0, 1e12), horizontal(10, 0, 1e12)};
  EXPECT_EQ(sweep(edges), (std::vector<Found>{{0, 0, {0}, {0}},
                                              {0, 10, {0}, {1}},
                                              {1e12, 0, {1}, {0}},
                                              {1e12, 10, {1}, {1}}}));
  // The smallest bucket width, 1e-6, over the same range.
  EXPECT_EQ(sweep(edges, 1e-9, 0.0).size(), 4u);
  // Positions whose range overflows a double.
  const std::vector<EdgeObj> extreme = {vertical(-1e308, 0, 10), vertical(1e308, 0, 10),
                                        horizontal(5, -1e308, 1e308)};
  EXPECT_EQ(sweep(extreme, 0.0, 0.0),
            (std::vector<Found>{{-1e308, 5, {0}, {0}}, {1e308, 5, {1}, {0}}}));
  EXPECT_EQ(sweep(extreme, 3.0, 0.0).size(), 2u);
}

TEST(IntersectionSweepTest, HorizontalReachingBeyondEveryBucketFindsTheRightmostEdges) {
  // x1 + x_tol - origin overflows to +infinity: the range must reach the last bucket.
  const std::vector<EdgeObj> edges = {vertical(-1.5e308, 0, 10), vertical(-1.4e308, 0, 10),
                                      horizontal(5, -1.45e308, 1e308)};
  EXPECT_EQ(sweep(edges), (std::vector<Found>{{-1.4e308, 5, {1}, {0}}}));
  const std::vector<EdgeObj> to_infinity = {vertical(0, 0, 10), vertical(50, 0, 10),
                                            vertical(100, 0, 10), horizontal(5, 40, kInf)};
  EXPECT_EQ(sweep(to_infinity), (std::vector<Found>{{50, 5, {1}, {0}}, {100, 5, {2}, {0}}}));
}

TEST(IntersectionSweepTest, MorePairsThanTheBoundGiveNoPoints) {
  // Three vertical and three horizontal lines crossing: nine pairs, a point each.
  std::vector<EdgeObj> edges;
  for (double c : {0.0, 10.0, 20.0}) {
    edges.push_back(vertical(c, 0, 20));
    edges.push_back(horizontal(c, 0, 20));
  }
  EXPECT_EQ(edges_to_intersections(edges, 3.0, 3.0, 9).intersections.size(), 9U);
  const SweepResult over = edges_to_intersections(edges, 3.0, 3.0, 8);
  EXPECT_TRUE(over.intersections.empty());
  EXPECT_EQ(over.store.v.size(), 3U);
  EXPECT_EQ(over.store.h.size(), 3U);
}

TEST(SweepBucketsTest, Parameters) {
  const std::vector<EdgeObj> two = {vertical(0, 0, 1), vertical(100, 0, 1)};
  // Twice the tolerance would give 18 buckets for 2 edges: widened to span / n.
  std::optional<BucketParams> p = bucket_params_for_edges(two, 3.0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->origin, -3.0);
  EXPECT_EQ(p->width, 53.0);
  EXPECT_EQ(p->count, 3u);

  // Zero tolerance: the average spacing, here exactly one bucket per edge plus one.
  const std::vector<EdgeObj> four = {vertical(30, 0, 1), vertical(0, 0, 1), vertical(10, 0, 1),
                                     vertical(20, 0, 1), vertical(kNaN, 0, 1)};
  p = bucket_params_for_edges(four, 0.0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->origin, 0.0);
  EXPECT_EQ(p->width, 7.5);
  EXPECT_EQ(p->count, 5u);

  // A wide tolerance: buckets twice as wide, fewer than the limit.
  p = bucket_params_for_edges(four, 10.0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->origin, -10.0);
  EXPECT_EQ(p->width, 20.0);
  EXPECT_EQ(p->count, 3u);  // span 50

  // At least 1 unit wide without a positive tolerance; NaN tolerance gives an empty span.
  p = bucket_params_for_edges(std::vector<EdgeObj>{vertical(0, 0, 1), vertical(1, 0, 1),
                                                   vertical(2, 0, 1)},
                              -0.5);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1.0);
  EXPECT_EQ(p->count, 2u);  // span (−0.5 + 2) − 0.5 = 1
  p = bucket_params_for_edges(four, kNaN);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1.0);
  EXPECT_EQ(p->count, 1u);

  // A span that overflows is one bucket.
  p = bucket_params_for_edges(std::vector<EdgeObj>{vertical(-1e308, 0, 1), vertical(1e308, 0, 1)},
                              0.0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->count, 1u);

  EXPECT_FALSE(bucket_params_for_edges(std::vector<EdgeObj>{}, 3.0));
  EXPECT_FALSE(bucket_params_for_edges(std::vector<EdgeObj>{vertical(kNaN, 0, 1)}, 3.0));
  EXPECT_FALSE(bucket_params_for_edges(two, kInf));
  EXPECT_FALSE(bucket_params_for_edges(two, 1e308));
}

TEST(SweepBucketsTest, BucketCountStaysBoundedForTinyTolerances) {
  std::vector<EdgeObj> edges;
  for (int i = 0; i < 50; ++i) edges.push_back(vertical(i * 10.0, 0, 1));
  const std::optional<BucketParams> p = bucket_params_for_edges(edges, 1e-12);
  ASSERT_TRUE(p);
  EXPECT_LE(p->count, 51u);
  EXPECT_GE(p->width, 1e-6);
}

TEST(SweepBucketsTest, IndexAndRange) {
  const BucketParams p{-1e308, 1.0, 5};
  EXPECT_EQ(bucket_index(p, -1e308), 0u);  // at the origin
  EXPECT_EQ(bucket_index(p, -kInf), 0u);
  EXPECT_EQ(bucket_index(p, kNaN), 0u);
  EXPECT_EQ(bucket_index(p, 1e308), 4u);  // x - origin overflows
  EXPECT_EQ(bucket_index(p, kInf), 4u);

  const BucketParams q{0.0, 10.0, 4};
  EXPECT_EQ(bucket_index(q, 9.99), 0u);
  EXPECT_EQ(bucket_index(q, 10.0), 1u);
  EXPECT_EQ(bucket_index(q, 35.0), 3u);
  EXPECT_EQ(bucket_index(q, 1e6), 3u);  // clamped to the last bucket
  EXPECT_EQ(bucket_range(q, 25.0, 5.0), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(bucket_range(q, 5.0, kInf), (std::pair<std::size_t, std::size_t>{0, 3}));
}

TEST(ActiveBucketTest, LanesAreReusedAndEmptyBlocksCompacted) {
  std::vector<EdgeObj> v;
  for (int i = 0; i < 6; ++i) v.push_back(vertical(i, i, i + 10));
  std::vector<ActiveBucket> buckets(1);
  ActiveBucket& bucket = buckets[0];
  ActiveSlots slots(v.size());
  for (VEdgeId i = 0; i < 5; ++i) slots[i] = BucketSlot{0, bucket.insert(i, v[i])};
  // A new block hands out lane 0, then 1, 2, 3 through its free list.
  EXPECT_EQ(slots[0]->slot, (ActiveSlot{0, 0}));
  EXPECT_EQ(slots[3]->slot, (ActiveSlot{0, 3}));
  EXPECT_EQ(slots[4]->slot, (ActiveSlot{1, 0}));
  EXPECT_EQ(bucket.len, 5u);
  EXPECT_EQ(bucket.active_blocks, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(bucket.blocks[0].mask, 0b1111);
  EXPECT_EQ(bucket.blocks[0].x0s[2], 2.0);

  // A freed lane is the next one used.
  remove_active_entry(buckets, slots, 1);
  EXPECT_FALSE(slots[1]);
  EXPECT_EQ(bucket.blocks[0].mask, 0b1101);
  EXPECT_EQ(bucket.blocks[0].x0s[1], 0.0);  // an empty lane holds 0
  slots[5] = BucketSlot{0, bucket.insert(5, v[5])};
  EXPECT_EQ(slots[5]->slot, (ActiveSlot{0, 1}));

  // Removing twice changes nothing.
  remove_active_entry(buckets, slots, 1);
  EXPECT_EQ(bucket.len, 5u);

  // Emptying block 0 moves block 1 into its place, and its edge's slot follows.
  for (VEdgeId i : {0u, 2u, 3u, 5u}) remove_active_entry(buckets, slots, i);
  ASSERT_EQ(bucket.blocks.size(), 1u);
  EXPECT_EQ(bucket.active_blocks, (std::vector<std::size_t>{0}));
  EXPECT_EQ(slots[4]->slot, (ActiveSlot{0, 0}));
  EXPECT_EQ(bucket.blocks[0].ids[0], 4u);
  EXPECT_EQ(bucket.len, 1u);
  for (const ActiveSlot& s : bucket.free) EXPECT_EQ(s.block, 0u);
  EXPECT_EQ(bucket.free.size(), 3u);

  remove_active_entry(buckets, slots, 4);
  EXPECT_TRUE(bucket.blocks.empty());
  EXPECT_TRUE(bucket.active_blocks.empty());
  EXPECT_TRUE(bucket.free.empty());
  EXPECT_EQ(bucket.len, 0u);
}

TEST(ActiveBucketTest, FourLaneTest) {
  AoSoABlock block;
  block.tops = {0, 10, kNaN, 0};
  block.bottoms = {20, 20, 20, 20};
  block.x0s = {5, 5, 5, 9};
  block.ids = {0, 1, 2, 3};
  block.mask = 0b1111;
  // H at top 7 with y_tol 3 spans tops up to 10 inclusive; x from 5 to 8 inclusive.
  EXPECT_EQ(match_v_edges_simd4(block, 7, 3, 5, 8), 0b0011);
  EXPECT_EQ(match_v_edges_simd4(block, 7, 3, 5, 9), 0b1011);
  EXPECT_EQ(match_v_edges_simd4(block, 7, 3, 5.5, 9), 0b1000);
  EXPECT_EQ(match_v_edges_simd4(block, 23, 3, 0, 10), 0b1011);  // bottoms 20 >= 23 - 3
  EXPECT_EQ(match_v_edges_simd4(block, 23.5, 3, 0, 10), 0);
  EXPECT_EQ(match_v_edges_simd4(block, kNaN, 3, 0, 10), 0);
  EXPECT_EQ(match_v_edges_simd4(block, 7, 3, kNaN, 10), 0);
  block.mask = 0b0110;  // empty lanes never match
  EXPECT_EQ(match_v_edges_simd4(block, 7, 3, 0, 10), 0b0010);
}

}  // namespace
}  // namespace veltrin::table
