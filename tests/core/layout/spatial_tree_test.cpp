// The spatial trees of text-box grouping: the total-order key of floats, node summaries and
// their lower bound, the static tree's shape (leaf size, median splits by centre, the axis, ties)
// and the dynamic tree's insertion, splitting and bookkeeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/spatial/dynamic_tree.hpp"
#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/layout/analysis/spatial/spatial_node.hpp"

namespace veltrin {
namespace {

using testing::Inf;
using testing::MAX;
using testing::NaN;

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

std::vector<BBoxId> table(const std::vector<Rect>& boxes) {
  std::vector<BBoxId> out;
  for (std::size_t i = 0; i < boxes.size(); ++i) out.push_back({boxes[i], i});
  return out;
}

// Unit boxes whose x centres are the given values (y from 0 to 1).
std::vector<Rect> along_x(const std::vector<double>& centres) {
  std::vector<Rect> out;
  for (double c : centres) out.push_back({c - 0.5, 0, c + 0.5, 1});
  return out;
}

TEST(SpatialTreeTest, TotalKeyOrdersEveryDouble) {
  const double denorm = std::numeric_limits<double>::denorm_min();
  const double ascending[] = {-NaN, -Inf, -MAX, -1.0, -denorm, -0.0, 0.0,
                              denorm, 1.0,  MAX,  Inf,  NaN};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(f64_total_key(ascending[i - 1]), f64_total_key(ascending[i])) << i;
  }
  EXPECT_EQ(f64_total_key(0.0), 0);
  EXPECT_EQ(f64_total_key(-0.0), -1);
  EXPECT_EQ(f64_total_key(1.0), 0x3FF0000000000000);
  EXPECT_EQ(f64_total_key(-1.0), -0x3FF0000000000001);  // every bit but the sign flipped
}

TEST(SpatialTreeTest, NodeStatsAndMerge) {
  const NodeStats one = NodeStats::from_bbox_and_id({1, 2, 4, 8}, 7);
  EXPECT_EQ(one, (NodeStats{{1, 2, 4, 8}, 3, 6, 18, 7, kMaxId}));

  struct Case {
    std::uint64_t a1, a2, b1, b2, min, second;
  };
  const Case ids[] = {
      {3, kMaxId, 1, kMaxId, 1, 3},
      {2, 5, 2, 3, 2, 2},  // a value present twice counts twice
      {1, 4, 2, 3, 1, 2},
      {6, 9, 1, 2, 1, 2},
      {1, kMaxId, 2, kMaxId, 1, 2},
  };
  for (const Case& c : ids) {
    NodeStats a = one;
    NodeStats b = one;
    a.min_py_id = c.a1;
    a.second_min_py_id = c.a2;
    b.min_py_id = c.b1;
    b.second_min_py_id = c.b2;
    const NodeStats m = NodeStats::merge(a, b);
    EXPECT_EQ(m.min_py_id, c.min) << c.a1 << " " << c.b1;
    EXPECT_EQ(m.second_min_py_id, c.second) << c.a1 << " " << c.b1;
  }

  // Extremes ignore a NaN operand.
  const NodeStats a{{NaN, 0, 5, NaN}, NaN, 4, NaN, 0, kMaxId};
  const NodeStats b{{2, 1, NaN, 3}, 2, NaN, 3, 1, kMaxId};
  const NodeStats m = NodeStats::merge(a, b);
  EXPECT_EQ(m.bbox, (Rect{2, 0, 5, 3}));
  EXPECT_EQ(m.min_w, 2);
  EXPECT_EQ(m.min_h, 4);
  EXPECT_EQ(m.max_area, 3);

  // The stats of a list: its first element merged with each further one, in order.
  const std::vector<BBoxId> elements = table({{0, 0, 2, 1}, {5, 5, 6, 9}, {-1, 2, 3, 3}});
  const std::vector<std::size_t> order{2, 0, 1};
  EXPECT_EQ(stats_of(elements, order), (NodeStats{{-1, 0, 6, 9}, 1, 1, 4, 0, 1}));
}

TEST(SpatialTreeTest, BoxHelpers) {
  EXPECT_EQ(bbox_area({1, 1, 4, 3}), 6);
  EXPECT_EQ(bbox_union({0, 5, 2, 6}, {1, NaN, 3, 4}), (Rect{0, 5, 3, 6}));
  EXPECT_EQ(bbox_expand_area({0, 0, 2, 2}, {1, 1, 4, 2}), 4);  // 4 x 2 - 2 x 2
  EXPECT_EQ(bbox_expand_area({0, 0, 2, 2}, {1, 1, 2, 2}), 0);
}

TEST(SpatialTreeTest, DistanceLowerBound) {
  auto single = [](const Rect& r) { return NodeStats::from_bbox_and_id(r, 0); };
  struct Case {
    NodeStats a;
    NodeStats b;
    double bound;
  };
  const NodeStats node{{0, 0, 10, 10}, 2, 3, 20, 0, 1};
  const Case cases[] = {
      // A node with itself: no gap; (2 x 3 - 20) - 20 = -34, clamped to -20.
      {node, node, -20},
      // Side by side: gap 10 across, none up; (10 + 10) x 10 - 100 - 100 = 0.
      {single({0, 0, 10, 10}), single({20, 0, 30, 10}), 0},
      // Diagonal: (10 + 10) x (10 + 10) - 200.
      {single({0, 0, 10, 10}), single({20, 20, 30, 30}), 200},
      // Overlapping boxes: the clamp at minus the smaller area decides.
      {single({0, 0, 10, 10}), single({5, 5, 7, 6}), -2},
      // A NaN area leaves the clamp: -min(NaN, 4) = -4.
      {NodeStats{{0, 0, 1, 1}, 1, 1, NaN, 0, kMaxId}, single({0, 0, 2, 2}), -4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calc_dist_lower_bound(c.a, c.b), f64_total_key(c.bound)) << c.bound;
  }
}

TEST(SpatialTreeTest, StaticTreeLeavesAndSplits) {
  // One element: a single leaf.
  auto [one, one_root] = SpatialNode::build(table({{0, 0, 1, 1}}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one_root, 0u);
  EXPECT_TRUE(one[0].is_leaf());
  EXPECT_EQ(one[0].stats.second_min_py_id, kMaxId);

  // Eight: one leaf in input order.
  const std::vector<BBoxId> eight = table(along_x({5, 3, 8, 1, 0, 7, 2, 6}));
  auto [leaf, leaf_root] = SpatialNode::build(eight);
  ASSERT_EQ(leaf.size(), 1u);
  EXPECT_EQ(leaf[0].element_indices, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(leaf[0].element_count(), 8u);

  // Nine: an internal root, then leaves of 4 and 5 holding the positions in centre order.
  auto [nine, nine_root] = SpatialNode::build(table(along_x({5, 3, 8, 1, 0, 7, 2, 6, 4})));
  ASSERT_EQ(nine.size(), 3u);
  EXPECT_EQ(nine_root, 0u);
  EXPECT_FALSE(nine[0].is_leaf());
  EXPECT_EQ(nine[0].count, 9u);
  EXPECT_TRUE(nine[0].element_indices.empty());
  EXPECT_EQ(nine[0].left_child, 1u);
  EXPECT_EQ(nine[0].right_child, 2u);
  EXPECT_EQ(nine[1].element_indices, (std::vector<std::size_t>{4, 3, 6, 1}));
  EXPECT_EQ(nine[2].element_indices, (std::vector<std::size_t>{8, 0, 7, 5, 2}));
  EXPECT_EQ(nine[1].stats.min_py_id, 1u);
  EXPECT_EQ(nine[1].stats.second_min_py_id, 3u);
}

TEST(SpatialTreeTest, StaticTreeNumbersNodesInPreOrder) {
  std::vector<double> centres;
  for (int i = 0; i < 20; ++i) centres.push_back(i);
  auto [nodes, root] = SpatialNode::build(table(along_x(centres)));
  // 20 -> 10 + 10 -> each 5 + 5: root, left, its two leaves, right, its two leaves.
  ASSERT_EQ(nodes.size(), 7u);
  const std::size_t counts[] = {20, 10, 5, 5, 10, 5, 5};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(nodes[i].count, counts[i]) << i;
  EXPECT_EQ(nodes[0].left_child, 1u);
  EXPECT_EQ(nodes[0].right_child, 4u);
  EXPECT_EQ(nodes[1].left_child, 2u);
  EXPECT_EQ(nodes[4].right_child, 6u);
  EXPECT_EQ(nodes[6].element_indices, (std::vector<std::size_t>{15, 16, 17, 18, 19}));
}

// The first four positions in centre order of nine boxes: the left leaf of the tree.
std::vector<std::size_t> left_leaf(const std::vector<Rect>& boxes) {
  auto [nodes, root] = SpatialNode::build(table(boxes));
  return nodes[*nodes[root].left_child].element_indices;
}

TEST(SpatialTreeTest, CentreOrderAxisAndTies) {
  // Wider than high: centre x. A stack (higher than wide): centre y.
  std::vector<Rect> stack;
  for (double y : {8, 7, 6, 5, 4, 3, 2, 1, 0}) stack.push_back({0, y * 2, 1, y * 2 + 1});
  EXPECT_EQ(left_leaf(stack), (std::vector<std::size_t>{8, 7, 6, 5}));

  // Exactly as wide as high: centre x, although the y centres run the other way.
  std::vector<Rect> square;
  for (int i = 0; i < 9; ++i) square.push_back({double(8 - i), double(i), double(9 - i), double(i + 1)});
  EXPECT_EQ(left_leaf(square), (std::vector<std::size_t>{8, 7, 6, 5}));

  // A NaN width (every x0 NaN): centre y.
  std::vector<Rect> nan_wide;
  for (int i = 0; i < 9; ++i) nan_wide.push_back({NaN, double(8 - i), double(100 * i), double(9 - i)});
  EXPECT_EQ(left_leaf(nan_wide), (std::vector<std::size_t>{8, 7, 6, 5}));

  // Equal centres keep their order; -0 before +0; a NaN centre after every number.
  std::vector<Rect> ties = along_x({5, 5, 5, 5, 5, 1, 1, 1, 1});
  EXPECT_EQ(left_leaf(ties), (std::vector<std::size_t>{5, 6, 7, 8}));
  std::vector<Rect> zeros = {{NaN, 0, 7, 1}, {0, 0, 0, 1}, {-0.0, 0, -0.0, 1}, {3, 0, 3, 1},
                             {4, 0, 4, 1},   {5, 0, 5, 1}, {-1, 0, -1, 1},    {6, 0, 6, 1},
                             {-9, 0, 9, 1}};
  // Centres: NaN, +0, -0, 3, 4, 5, -1, 6, +0.
  EXPECT_EQ(left_leaf(zeros), (std::vector<std::size_t>{6, 2, 1, 8}));
  auto [nodes, root] = SpatialNode::build(table(zeros));
  EXPECT_EQ(nodes[*nodes[root].right_child].element_indices.back(), 0u);
}

TEST(SpatialTreeTest, DynamicTreeBuildsLikeTheStaticOne) {
  std::vector<double> centres;
  for (int i = 19; i >= 0; --i) centres.push_back(i);
  const std::vector<BBoxId> elements = table(along_x(centres));
  const DynamicSpatialTree tree = DynamicSpatialTree::build(elements);
  auto [nodes, root] = SpatialNode::build(elements);
  ASSERT_EQ(tree.nodes.size(), nodes.size());
  EXPECT_EQ(tree.root, 0u);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(tree.nodes[i].element_indices, nodes[i].element_indices);
    EXPECT_EQ(tree.nodes[i].count, nodes[i].count);
    if (!nodes[i].is_leaf()) {
      EXPECT_EQ(tree.nodes[i].stats, NodeStats::merge(tree.nodes[*nodes[i].left_child].stats,
                                                      tree.nodes[*nodes[i].right_child].stats));
      EXPECT_EQ(tree.parents[*nodes[i].left_child], i);
      EXPECT_EQ(tree.parents[*nodes[i].right_child], i);
    }
  }
  EXPECT_FALSE(tree.parents[0].has_value());
  ASSERT_EQ(tree.elem_leaf.size(), 20u);
  for (std::size_t e = 0; e < 20; ++e) {
    const auto& list = tree.nodes[tree.elem_leaf[e]].element_indices;
    EXPECT_NE(std::find(list.begin(), list.end(), e), list.end()) << e;
    EXPECT_TRUE(tree.contains_elem(0, e));
    EXPECT_TRUE(tree.contains_elem(tree.elem_leaf[e], e));
  }
  // Elements 0 ... 9 (centres 19 ... 10) lie right, 10 ... 19 left.
  EXPECT_TRUE(tree.contains_elem(*tree.nodes[0].right_child, 3));
  EXPECT_FALSE(tree.contains_elem(*tree.nodes[0].left_child, 3));
  EXPECT_FALSE(tree.contains_elem(0, 20));  // not in the tree
}

TEST(SpatialTreeTest, InsertionSplitsAFullLeaf) {
  std::vector<BBoxId> elements = table(along_x({0, 1, 2, 3, 4, 5, 6, 7}));
  DynamicSpatialTree tree = DynamicSpatialTree::build(elements);
  ASSERT_EQ(tree.nodes.size(), 1u);
  // A ninth element in the middle: the leaf splits 4 / 5 in centre order.
  elements.push_back({{2.6, 0, 3.4, 5}, 8});
  const std::size_t leaf = tree.insert(8, elements[8].bbox, 8, elements);
  ASSERT_EQ(tree.nodes.size(), 3u);
  EXPECT_FALSE(tree.nodes[0].is_leaf());
  EXPECT_TRUE(tree.nodes[0].element_indices.empty());
  EXPECT_EQ(tree.nodes[1].element_indices, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(tree.nodes[2].element_indices, (std::vector<std::size_t>{8, 4, 5, 6, 7}));
  EXPECT_EQ(leaf, 2u);
  EXPECT_EQ(tree.elem_leaf, (std::vector<std::size_t>{1, 1, 1, 1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(tree.parents[1], 0u);
  EXPECT_EQ(tree.parents[2], 0u);
  EXPECT_EQ(tree.nodes[0].count, 9u);
  EXPECT_EQ(tree.nodes[0].stats.bbox, (Rect{-0.5, 0, 7.5, 5}));
  EXPECT_EQ(tree.nodes[2].stats.min_py_id, 4u);
  EXPECT_EQ(tree.nodes[2].stats.second_min_py_id, 5u);

  // Further insertions update every ancestor's stats and count.
  elements.push_back({{-20, -3, -19, -2}, 9});
  const std::size_t far_left = tree.insert(9, elements[9].bbox, 9, elements);
  EXPECT_EQ(far_left, 1u);
  EXPECT_EQ(tree.nodes[0].count, 10u);
  EXPECT_EQ(tree.nodes[0].stats.bbox, (Rect{-20, -3, 7.5, 5}));
  EXPECT_EQ(tree.nodes[1].count, 5u);
  EXPECT_EQ(tree.elem_leaf.size(), 10u);
}

TEST(SpatialTreeTest, ChoosingALeaf) {
  // Two leaves side by side: (0 ... 3.5) and (3.5 ... 8.5) across x, height 1.
  std::vector<double> centres;
  for (int i = 0; i < 9; ++i) centres.push_back(i);
  std::vector<BBoxId> elements = table(along_x(centres));
  const DynamicSpatialTree tree = DynamicSpatialTree::build(elements);
  ASSERT_EQ(tree.nodes.size(), 3u);
  // Inside either leaf: no growth there.
  EXPECT_EQ(tree.choose_leaf({6, 0, 7, 1}), 2u);
  EXPECT_EQ(tree.choose_leaf({0, 0, 1, 1}), 1u);
  // Spanning both: each grows by the same area, and the left one takes it.
  EXPECT_EQ(tree.choose_leaf({3, 0, 4, 1}), 1u);

  // Leaves of infinite area: every growth is inf - inf = NaN, and NaN goes right, even for a
  // box inside the left leaf.
  elements.front().bbox = {-Inf, 0, 0.5, 1};
  elements.back().bbox = {7.5, 0, Inf, 1};
  const DynamicSpatialTree endless = DynamicSpatialTree::build(elements);
  ASSERT_EQ(endless.nodes.size(), 3u);
  EXPECT_EQ(endless.choose_leaf({0, 0, 1, 1}), 2u);
}

}  // namespace
}  // namespace veltrin
