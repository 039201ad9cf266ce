// Hierarchical grouping of text boxes on small hand-made pages: which pairs merge first, the
// child order of each group, vertical flags, pairs put back because another box lies between,
// and the wrapping of a lone box. Boxes carry their input position as index, so the trees read
// as nested positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/grouping_queue.hpp"
#include "core/layout/analysis/textbox_grouping.hpp"
#include "group_support.hpp"

namespace veltrin {
namespace {

using testing::make_box;
using testing::NaN;
using testing::make_params;
using testing::outline_group;

struct Placed {
  Rect box;
  bool vertical = false;
};

// The outline of every top-level group.
std::vector<std::string> group(const std::vector<Placed>& placed) {
  std::vector<TextBoxType> boxes;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    boxes.push_back(make_box(placed[i].box, static_cast<std::int32_t>(i), placed[i].vertical));
  }
  std::vector<std::string> out;
  for (const LTTextGroup& g : group_textboxes_exact_owned(make_params(), boxes)) {
    out.push_back(outline_group(g));
  }
  return out;
}

using Outlines = std::vector<std::string>;

TEST(TextboxGroupingTest, NoBoxOneBoxTwoBoxes) {
  EXPECT_EQ(group({}), Outlines{});
  // A lone box is wrapped in a group that is not vertical, whatever the box.
  EXPECT_EQ(group({{{0, 0, 10, 10}, true}}), Outlines{"(0)"});
  EXPECT_EQ(group({{{0, 0, 10, 10}}}), Outlines{"(0)"});
  // Two boxes: one group, first box first; vertical when either box is.
  EXPECT_EQ(group({{{50, 0, 60, 10}}, {{0, 0, 10, 10}}}), Outlines{"(0 1)"});
  EXPECT_EQ(group({{{50, 0, 60, 10}}, {{0, 0, 10, 10}, true}}), Outlines{"v(0 1)"});
  EXPECT_EQ(group({{{50, 0, 60, 10}, true}, {{0, 0, 10, 10}, true}}), Outlines{"v(0 1)"});
}

TEST(TextboxGroupingTest, ThreeInARowNestFromTheFirstPair) {
  // (0, 1) and (1, 2) are equally close; the pair with the smaller first id merges, and the new
  // group then takes box 2.
  EXPECT_EQ(group({{{0, 0, 10, 10}}, {{20, 0, 30, 10}}, {{40, 0, 50, 10}}}),
            Outlines{"((0 1) 2)"});
  // The same row given right to left: (0, 1) is still the first pair.
  EXPECT_EQ(group({{{40, 0, 50, 10}}, {{20, 0, 30, 10}}, {{0, 0, 10, 10}}}),
            Outlines{"((0 1) 2)"});
  // A vertical box makes every group above it vertical.
  EXPECT_EQ(group({{{0, 0, 10, 10}}, {{20, 0, 30, 10}, true}, {{40, 0, 50, 10}}}),
            Outlines{"v(v(0 1) 2)"});
  // Closest first: box 2 is nearer to box 1 than box 0 is. The group (1 2) is the newer
  // element, and its pair with box 0 carries the group first.
  EXPECT_EQ(group({{{0, 0, 10, 10}}, {{30, 0, 40, 10}}, {{45, 0, 55, 10}}}),
            Outlines{"((1 2) 0)"});
}

TEST(TextboxGroupingTest, APairWithABoxBetweenIsPutBack) {
  // 0 and 1 are the closest pair (distance 100), but their common box (0, 0, 21, 100) strictly
  // overlaps box 2, which reaches down into it. The pair waits behind every pair that was not
  // put back: (1, 2) merges first, as nothing lies in its common box, and the group then takes
  // box 0.
  EXPECT_EQ(group({{{0, 0, 10, 100}}, {{11, 0, 21, 100}}, {{10.5, 99, 10.8, 300}}}),
            Outlines{"((1 2) 0)"});
  // Box 2 only touching the common box (its bottom at the pair's top) does not count.
  EXPECT_EQ(group({{{0, 0, 10, 100}}, {{11, 0, 21, 100}}, {{10.5, 100, 10.8, 300}}}),
            Outlines{"((0 1) 2)"});
}

TEST(TextboxGroupingTest, PairsInsideALeafCarryTheSmallerIdFirst) {
  // Nine boxes: the static tree's leaves hold them in centre order, so box 7 stands before box 2
  // in its leaf. The two touch and fill their common box (distance 0, the smallest), and their
  // group lists box 2 first.
  const std::vector<Placed> placed = {
      {{0, 0, 10, 10}},    {{30, 0, 40, 10}},   {{100, 0, 110, 10}},
      {{200, 0, 210, 10}}, {{230, 0, 240, 10}}, {{260, 0, 270, 10}},
      {{290, 0, 300, 10}}, {{90, 0, 100, 10}},  {{320, 0, 330, 10}}};
  const Outlines groups = group(placed);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_NE(groups[0].find("(2 7)"), std::string::npos) << groups[0];
}

// The outline of every top-level group of a run with the given budget.
Outlines group_within(const std::vector<Placed>& placed, const GroupingBudget& budget) {
  std::vector<TextGroupElement> elements;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    elements.push_back(testing::box_element(
        make_box(placed[i].box, static_cast<std::int32_t>(i), placed[i].vertical)));
  }
  Outlines out;
  for (const LTTextGroup& g : group_textboxes_exact_impl(std::move(elements), budget)) {
    out.push_back(outline_group(g));
  }
  return out;
}

TEST(TextboxGroupingTest, ARunOutOfBudgetMergesWhatIsLeftInPositionOrder) {
  // Boxes 1 and 2 are the closest pair, then box 3 joins them, then box 0.
  const std::vector<Placed> row = {
      {{0, 0, 10, 10}}, {{30, 0, 40, 10}}, {{45, 0, 55, 10}}, {{60, 0, 70, 10}, true}};
  EXPECT_EQ(group_within(row, {}), Outlines{"v(v((1 2) 3) 0)"});
  // Nothing may be queued: no pair is examined, and the boxes fold up in position order.
  EXPECT_EQ(group_within(row, {.max_queued = 0}), Outlines{"v(((0 1) 2) 3)"});
  EXPECT_EQ(group_within(row, {.max_steps = 0}), Outlines{"v(((0 1) 2) 3)"});
  // Stopped a few steps in, after the first merge: the group (1 2) stands where it was made,
  // after the boxes.
  EXPECT_EQ(group_within(row, {.max_steps = 3}), Outlines{"v(v(0 3) (1 2))"});
  // One box, or none, needs no budget.
  EXPECT_EQ(group_within({{{0, 0, 1, 1}, true}}, {.max_queued = 0}), Outlines{"(0)"});
  EXPECT_EQ(group_within({}, {.max_queued = 0}), Outlines{});
}

TEST(TextboxGroupingTest, DistanceKeysAreFusedAndDependOnTheFirstElement) {
  const double e30 = std::ldexp(1.0, -30);
  const double e60 = std::ldexp(1.0, -60);
  // Common box (0, 0, 1 + 2^-30, 1 + 2^-30): its area is 1 + 2^-29 + 2^-60, which only a fused
  // multiply-add keeps. a's area 1 + 2^-30, b's 2^-30: exactly 2^-60 with a first (0 unfused);
  // with b first, (area - 2^-30) rounds before a's area goes, and the result is 0.
  const Rect a{0, 0, 1 + e30, 1};
  const Rect b{0, 1, 1, 1 + e30};
  EXPECT_EQ(dist_key_from_geom(a, 1 + e30, b, e30), f64_total_key(e60));
  EXPECT_EQ(dist_key_from_geom(b, e30, a, 1 + e30), f64_total_key(0.0));
  // Overlap gives negative distances; a NaN coordinate of one box is ignored by the union.
  EXPECT_EQ(dist_key_from_geom({0, 0, 10, 10}, 100, {5, 0, 15, 10}, 100), f64_total_key(-50.0));
  EXPECT_EQ(dist_key_from_geom({0, 0, 10, 10}, 100, {20, NaN, 30, 10}, 50),
            f64_total_key(150.0));
}

TEST(TextboxGroupingTest, QueueOrder) {
  auto pair = [](bool flag, std::int64_t dist, std::uint64_t id1, std::uint64_t id2) {
    return BestEntry(GroupHeapEntry{flag, dist, id1, id2, id1, id2});
  };
  auto frontier = [](std::int64_t dist, std::uint64_t id1, std::uint64_t id2) {
    return BestEntry(FrontierEntry{dist, id1, id2, 0, 0, PairMode::initial_ij(),
                                   TreeKind::Initial});
  };
  // Each entry leaves before the next one.
  const BestEntry order[] = {
      frontier(-5, 0, 1),      pair(false, -5, 0, 1),  frontier(3, 0, 1), pair(false, 3, 0, 1),
      pair(false, 3, 0, 2),    pair(false, 3, 1, 0),   frontier(4, 0, 0), pair(false, 4, 0, 0),
      // A pair that was put back waits behind everything else, whatever its distance.
      pair(true, -100, 0, 1),  pair(true, 7, 0, 1),
  };
  for (std::size_t i = 0; i < std::size(order); ++i) {
    for (std::size_t j = 0; j < std::size(order); ++j) {
      EXPECT_EQ(leaves_before(order[i], order[j]), i < j) << i << " " << j;
    }
  }
  BestHeap heap;
  for (std::size_t i = std::size(order); i-- > 0;) heap.push(order[i]);
  for (const BestEntry& expected : order) {
    EXPECT_EQ(heap.top().key_parts(), expected.key_parts());
    EXPECT_EQ(heap.top().is_frontier(), expected.is_frontier());
    heap.pop();
  }
}

}  // namespace
}  // namespace veltrin
