// The library's grouping of text boxes against the literal reference on random pages: the group
// trees must be identical (child order, vertical flags, group boxes bit for bit), and so must the
// trees and box numbers after ordering and numbering. Pages mix grids with equal distances,
// touching and overlapping boxes, boxes with NaN or infinite coordinates, and both orientations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/group_order.hpp"
#include "core/layout/analysis/textbox_grouping.hpp"
#include "group_support.hpp"
#include "support/literal_textbox_grouping.hpp"

namespace veltrin {
namespace {

using testing::describe_group;
using testing::Inf;
using testing::make_box;
using testing::make_params;
using testing::NaN;
using testing::Random;


enum class Shape { Grid, Touching, Overlapping, Scattered };

// A coordinate that is rarely NaN or infinite.
double odd(Random& rng, double value, std::uint64_t percent) {
  if (!rng.chance(percent)) return value;
  const std::uint64_t kind = rng.below(3);
  return kind == 0 ? NaN : kind == 1 ? Inf : -Inf;
}

Rect random_rect(Random& rng, Shape shape, std::size_t i, std::uint64_t odd_percent) {
  double x0 = 0, y0 = 0, w = 10, h = 10;
  switch (shape) {
    case Shape::Grid:  // equal sizes and gaps: distances tie everywhere
      x0 = static_cast<double>(i % 6) * 15.0;
      y0 = static_cast<double>(i / 6) * 15.0;
      w = rng.chance(80) ? 10 : 5;
      h = 10;
      break;
    case Shape::Touching:  // rows of boxes sharing edges
      x0 = static_cast<double>(i % 5) * 10.0;
      y0 = static_cast<double>(i / 5) * (rng.chance(50) ? 10.0 : 12.0);
      break;
    case Shape::Overlapping:
      x0 = static_cast<double>(rng.below(40));
      y0 = static_cast<double>(rng.below(40));
      w = static_cast<double>(5 + rng.below(30));
      h = static_cast<double>(5 + rng.below(30));
      break;
    case Shape::Scattered:
      x0 = rng.unit() * 500.0;
      y0 = rng.unit() * 700.0;
      w = 1.0 + rng.unit() * 60.0;
      h = 1.0 + rng.unit() * 20.0;
      break;
  }
  return {odd(rng, x0, odd_percent), odd(rng, y0, odd_percent), odd(rng, x0 + w, odd_percent),
          odd(rng, y0 + h, odd_percent)};
}

std::vector<TextGroupElement> random_page(Random& rng, std::size_t n) {
  const Shape shape = static_cast<Shape>(rng.below(4));
  const std::uint64_t odd_percent = rng.chance(30) ? 4 : 0;
  const std::uint64_t vertical_percent = rng.below(3) * 25;
  std::vector<TextGroupElement> out;
  for (std::size_t i = 0; i < n; ++i) {
    const Rect r = random_rect(rng, shape, i, odd_percent);
    // Two lines with tops in either order, so that ordering the lines inside a box shows too.
    const double mid = r.y0 + (r.y1 - r.y0) * rng.unit();
    out.emplace_back(std::in_place_type<TextBoxType>,
                     make_box(r, static_cast<std::int32_t>(i), rng.chance(vertical_percent),
                              {{r.x0, r.y0, r.x1, mid}, {r.x0, mid, r.x1, r.y1}}));
  }
  return out;
}

std::string describe_all(const std::vector<LTTextGroup>& groups) {
  std::string out;
  for (const LTTextGroup& group : groups) out += describe_group(group) + "\n";
  return out;
}

// Both runs on one page: the trees, then the trees ordered and numbered.
void expect_same_as_literal(const std::vector<TextGroupElement>& page, double boxes_flow,
                            const std::string& what, std::size_t* merges = nullptr) {
  testing::LiteralGrouping literal(page);
  std::vector<LTTextGroup> expected = literal.run();
  if (merges != nullptr) *merges += literal.merges;
  std::vector<LTTextGroup> got = group_textboxes_exact_impl(page);
  ASSERT_EQ(describe_all(got), describe_all(expected)) << what;
  const LAParams params = make_params({.boxes_flow = boxes_flow});
  testing::order_and_number(expected, params);
  testing::order_and_number(got, params);
  ASSERT_EQ(describe_all(got), describe_all(expected)) << what << " ordered";
}

TEST(TextboxGroupingOracleTest, SameTreesAsTheLiteralRun) {
  std::size_t merges = 0;
  const double flows[] = {0.5, -1.0, 1.0, 0.25, -0.7};
  for (std::uint64_t seed = 0; seed < 1500; ++seed) {
    Random rng(seed);
    const std::size_t n = seed % 10 == 0 ? 60 + rng.below(140) : rng.below(30);
    expect_same_as_literal(random_page(rng, n), flows[seed % 5], "seed " + std::to_string(seed),
                           &merges);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(merges, 5000u);  // the pages are not trivial
}

// Pages on which a group's entry meets a node whose boxes are all merged, and a group formed
// afterwards lands below that node: refining the entry later pairs the two with the older group
// first. Dropping such an entry on the state of its node changes the tree. (Rows of 10-unit
// boxes in five columns, some rows 2 units apart; found by shrinking random pages.)
TEST(TextboxGroupingOracleTest, EntriesOverMergedNodesStillMeetLaterGroups) {
  struct Box {
    double x0, y0, x1, y1;
    bool vertical;
  };
  const std::vector<Box> pages[] = {
      {{20, 0, 30, 10, false},   {30, 0, 40, 10, false},   {40, 0, 50, 10, true},
       {10, 12, 20, 22, true},   {30, 10, 40, 20, false},  {40, 10, 50, 20, true},
       {10, 20, 20, 30, false},  {20, 20, 30, 30, false},  {30, 24, 40, 34, false},
       {40, 24, 50, 34, false},  {10, 30, 20, 40, false},  {20, 36, 30, 46, false},
       {30, 36, 40, 46, true},   {40, 30, 50, 40, true},   {0, 48, 10, 58, false},
       {10, 48, 20, 58, true},   {20, 40, 30, 50, true},   {30, 48, 40, 58, true},
       {40, 48, 50, 58, true},   {30, 50, 40, 60, true},   {40, 60, 50, 70, false},
       {20, 60, 30, 70, true},   {30, 72, 40, 82, false},  {40, 60, 50, 70, false},
       {0, 70, 10, 80, true},    {20, 70, 30, 80, false},  {30, 70, 40, 80, false},
       {40, 84, 50, 94, false},  {0, 96, 10, 106, false},  {10, 96, 20, 106, false},
       {20, 96, 30, 106, false}, {30, 80, 40, 90, false},  {40, 80, 50, 90, false},
       {0, 108, 10, 118, true}},
      {{20, 0, 30, 10, false},  {30, 0, 40, 10, false},   {40, 0, 50, 10, false},
       {0, 10, 10, 20, false},  {10, 10, 20, 20, false},  {20, 10, 30, 20, false},
       {30, 12, 40, 22, false}, {40, 12, 50, 22, false},  {0, 20, 10, 30, false},
       {10, 20, 20, 30, false}, {30, 20, 40, 30, false},  {40, 24, 50, 34, false},
       {0, 30, 10, 40, false},  {10, 30, 20, 40, false},  {20, 30, 30, 40, false},
       {30, 36, 40, 46, false}, {40, 36, 50, 46, false},  {0, 48, 10, 58, false},
       {10, 48, 20, 58, false}, {20, 40, 30, 50, false},  {30, 40, 40, 50, false},
       {40, 48, 50, 58, false}, {10, 50, 20, 60, false},  {20, 60, 30, 70, false},
       {30, 50, 40, 60, false}, {40, 60, 50, 70, false},  {0, 60, 10, 70, false},
       {10, 60, 20, 70, false}, {30, 60, 40, 70, false},  {40, 60, 50, 70, false},
       {0, 84, 10, 94, false},  {10, 70, 20, 80, false},  {20, 70, 30, 80, false},
       {30, 70, 40, 80, false}, {40, 84, 50, 94, false},  {0, 96, 10, 106, false},
       {10, 96, 20, 106, false}, {20, 96, 30, 106, false}, {30, 80, 40, 90, false},
       {40, 80, 50, 90, false}},
  };
  for (std::size_t p = 0; p < std::size(pages); ++p) {
    std::vector<TextGroupElement> page;
    for (std::size_t i = 0; i < pages[p].size(); ++i) {
      const Box& b = pages[p][i];
      page.push_back(testing::box_element(
          make_box({b.x0, b.y0, b.x1, b.y1}, static_cast<std::int32_t>(i), b.vertical)));
    }
    expect_same_as_literal(page, 0.5, "page " + std::to_string(p));
  }
}

}  // namespace
}  // namespace veltrin
