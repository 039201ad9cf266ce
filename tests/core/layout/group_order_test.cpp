// Reading order inside group trees and the numbering of their boxes: the order keys (fused where
// that shows), child order in horizontal and vertical groups, lines inside the boxes, NaN keys,
// numbering across several top-level groups, and the copies collected from a tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/group_order.hpp"
#include "group_support.hpp"

namespace veltrin {
namespace {

using testing::box_element;
using testing::group_element;
using testing::make_box;
using testing::make_params;
using testing::NaN;
using testing::outline_group;

LTComponent comp(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }

TEST(GroupOrderTest, OrderKeys) {
  struct Case {
    LTComponent box;
    double bf;
    double lrtb;
    double tbrl;
  };
  const Case cases[] = {
      {comp(0, 0, 10, 10), 0.5, -15, -20},
      {comp(20, 100, 30, 110), 0.5, -305, -130},
      {comp(20, 0, 30, 10), 0.5, -5, -80},
      // bf = 1: x does not count across, y1 does not count down.
      {comp(20, 100, 30, 110), 1.0, -420, -100},
      {comp(70, 100, 90, 110), 1.0, -420, -320},
      // bf = -1: only x0 across, only y1 down.
      {comp(20, 100, 30, 110), -1.0, 40, -220},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lrtb_key(c.box, c.bf), c.lrtb) << c.box.x0 << " " << c.bf;
    EXPECT_EQ(tbrl_key(c.box, c.bf), c.tbrl) << c.box.x0 << " " << c.bf;
  }

  // Where a fused multiply-add and separate rounding differ: (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60
  // loses its last term when rounded on its own.
  const double e30 = std::ldexp(1.0, -30);
  const double e60 = std::ldexp(1.0, -60);
  // LRTB with bf = -2^-30: t = (1 + 2^-29 + 2^-30)(1 - 2^-30) rounds to 1 + 2^-29.
  EXPECT_EQ(lrtb_key(comp(1 + e30, 0, 2, 1 + 2 * e30 + e30), -e30), e60);
  // TBRL with bf = 2^-30: x0 + x1 = 1 + 2^-30, t rounds to -(1 + 2^-29).
  EXPECT_EQ(tbrl_key(comp(0, -5, 1 + e30, -(1 + 2 * e30 + e30)), e30), -e60);
}

std::vector<TextGroupElement> boxes(std::initializer_list<Rect> rects, bool vertical = false) {
  std::vector<TextGroupElement> out;
  std::int32_t i = 0;
  for (const Rect& r : rects) out.push_back(box_element(make_box(r, i++, vertical)));
  return out;
}

std::string ordered(LTTextGroup group, double bf = 0.5) {
  group.analyze(make_params({.boxes_flow = bf}));
  return outline_group(group);
}

TEST(GroupOrderTest, ChildrenOfAGroup) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    bool vertical;
    double bf;
    const char* order;
  };
  const Case cases[] = {
      {"higher child first", {{0, 0, 10, 10}, {20, 100, 30, 110}}, false, 0.5, "(1 0)"},
      {"left child first", {{20, 0, 30, 10}, {0, 0, 10, 10}}, false, 0.5, "(1 0)"},
      {"already in order", {{0, 100, 10, 110}, {0, 0, 10, 10}}, false, 0.5, "(0 1)"},
      // Equal keys keep their order: the same box twice, and with bf = 1 two boxes at one
      // height.
      {"equal boxes", {{5, 5, 9, 9}, {5, 5, 9, 9}}, false, 0.5, "(0 1)"},
      {"bf 1 ignores x", {{50, 0, 60, 10}, {0, 0, 10, 10}}, false, 1.0, "(0 1)"},
      {"bf -1 ignores y", {{0, 0, 10, 10}, {5, 500, 10, 510}}, false, -1.0, "(0 1)"},
      // Vertical groups run right to left.
      {"vertical", {{0, 0, 10, 10}, {20, 0, 30, 10}}, true, 0.5, "v(1 0)"},
      {"vertical, higher first at bf 0.5",
       {{0, 0, 10, 10}, {0, 20, 10, 30}}, true, 0.5, "v(1 0)"},
      // A NaN key is never smaller, and nothing is smaller than it.
      {"NaN first stays", {{NaN, 0, 10, 10}, {0, 100, 10, 110}}, false, 0.5, "(0 1)"},
      {"NaN second stays", {{0, 0, 10, 10}, {NaN, NaN, 10, 10}}, false, 0.5, "(0 1)"},
      // With more children (hand-made groups) the NaN keeps its place and the rest is sorted
      // around it.
      {"three with NaN", {{0, 0, 10, 10}, {NaN, 0, 1, 1}, {0, 100, 10, 110}}, false, 0.5,
       "(2 1 0)"},
      {"four, stable",
       {{0, 0, 10, 10}, {0, 50, 10, 60}, {0, 0, 10, 10}, {0, 50, 10, 60}}, false, 0.5,
       "(1 3 0 2)"},
  };
  for (const Case& c : cases) {
    std::vector<TextGroupElement> children;
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
      children.push_back(box_element(make_box(c.rects[i], static_cast<std::int32_t>(i))));
    }
    EXPECT_EQ(ordered(LTTextGroup(std::move(children), c.vertical), c.bf), c.order) << c.what;
  }
}

TEST(GroupOrderTest, NestedGroupsAndTheLinesOfTheirBoxes) {
  // A vertical group of a horizontal and a vertical box orders both by the TBRL key; each box
  // orders its own lines in its own direction.
  const TextBoxType horizontal =
      make_box({0, 0, 10, 30}, 0, false, {{0, 0, 10, 10}, {0, 20, 10, 30}});
  const TextBoxType vertical =
      make_box({40, 0, 70, 30}, 1, true, {{40, 0, 50, 30}, {60, 0, 70, 30}});
  LTTextGroup inner({box_element(horizontal), box_element(vertical)}, true);
  // The inner group sits higher than box 2, so it comes first in the horizontal outer group.
  LTTextGroup outer({box_element(make_box({0, -100, 10, -90}, 2)), group_element(inner)},
                    false);
  outer.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(outline_group(outer), "(v(1 0) 2)");
  const auto& nested = *std::get<Owned<LTTextGroup>>(outer.elements[0]);
  const auto& h = std::get<LTTextBoxHorizontal>(std::get<TextBoxType>(nested.elements[1]));
  const auto& v = std::get<LTTextBoxVertical>(std::get<TextBoxType>(nested.elements[0]));
  EXPECT_EQ(h.lines[0].component.y1, 30);  // top line first
  EXPECT_EQ(v.lines[0].component.x1, 70);  // rightmost line first

  // A horizontal group wrapping one vertical box: nothing to order but the box's lines.
  LTTextGroup lone({box_element(vertical)}, false);
  lone.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(std::get<LTTextBoxVertical>(std::get<TextBoxType>(lone.elements[0]))
                .lines[0]
                .component.x1,
            70);
}

TEST(GroupOrderTest, NumberingSpansTheTopLevelGroups) {
  // Group 1: ((a b) c), group 2: (d e); boxes come out depth first in child order.
  LTTextGroup ab(boxes({{0, 0, 1, 1}, {2, 0, 3, 1}}), false);
  std::vector<TextGroupElement> first_children;
  first_children.push_back(group_element(ab));
  first_children.push_back(box_element(make_box({4, 0, 5, 1}, 2)));
  std::vector<LTTextGroup> groups;
  groups.emplace_back(std::move(first_children), false);
  groups.emplace_back(boxes({{0, 0, 1, 1}, {2, 0, 3, 1}}), false);

  IndexAssigner counter;
  for (LTTextGroup& group : groups) counter.run(group);
  EXPECT_EQ(counter.index, 5);
  EXPECT_EQ(outline_group(groups[0]), "((0 1) 2)");
  EXPECT_EQ(outline_group(groups[1]), "(3 4)");

  // The copies follow the same order and carry the numbers; they are independent of the tree.
  std::vector<TextBoxType> copies = groups[0].collect_textboxes();
  ASSERT_EQ(copies.size(), 3u);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(copies[i].box_index(), i);
  EXPECT_EQ(copies[2].x0(), 4);
  copies[0].set_box_index(99);
  EXPECT_EQ(outline_group(groups[0]), "((0 1) 2)");

  // A counter that starts elsewhere continues from there.
  IndexAssigner later{10};
  later.run(groups[1]);
  EXPECT_EQ(outline_group(groups[1]), "(10 11)");
}

}  // namespace
}  // namespace veltrin
