// The page analysis driver without hierarchical grouping: what becomes of each kind of item,
// the order boxes / other items / empty lines, the fixed box order with its truncated keys and
// ties, and pages it leaves alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "group_support.hpp"
#include "core/layout/analysis/box_order.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin {
namespace {

using testing::glyph;
using testing::make_params;
using testing::NaN;
using testing::Inf;

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

LTRect rule(double y) { return LTRect(1.0, {0, y, 500, y + 1}, true, false, false, {}, {}); }

// A short word of glyphs 6 wide and 10 tall, starting at (x, y).
void add_word(LTPage& page, double x, double y, std::string_view text) {
  for (char c : text) {
    page.add(glyph({x, y, x + 6, y + 10}, std::string(1, c)));
    x += 6;
  }
}

// "box:<text>" for a box (its index when not -1), the kind name for anything else.
std::vector<std::string> outline(const LTPage& page) {
  std::vector<std::string> out;
  for (const LTItem& item : page) {
    if (const auto* box = std::get_if<TextBoxType>(&item)) {
      std::string s = box->is_vertical() ? "vbox:" : "box:";
      std::string text = box->get_text();
      while (!text.empty() && text.back() == '\n') text.pop_back();
      s += text;
      if (box->box_index() != -1) s += "#" + std::to_string(box->box_index());
      out.push_back(s);
    } else if (const auto* line = std::get_if<TextLineType>(&item)) {
      out.push_back("line:" + line->get_text());
    } else if (std::holds_alternative<LTChar>(item)) {
      out.push_back("char");
    } else if (std::holds_alternative<LTRect>(item)) {
      out.push_back("rect");
    } else if (std::holds_alternative<LTImage>(item)) {
      out.push_back("image");
    } else if (std::holds_alternative<Owned<LTFigure>>(item)) {
      out.push_back("figure");
    } else {
      out.push_back("other");
    }
  }
  return out;
}

TEST(ContainerAnalysisTest, ItemsComeAsBoxesThenOthersThenEmptyLines) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  page.add(rule(700));
  add_word(page, 100, 500, "low");
  page.add(glyph({300, 300, 300, 310}, "z"));  // zero width: an empty line
  page.add(LTImage("Im1", {0, 0, 10, 10}, {}, false, 8, {}));
  add_word(page, 100, 600, "high");
  page.add(glyph({300, 200, 306, 210}, " "));  // white space: an empty line
  LTFigure figure("Fm1", {0, 0, 50, 50}, Matrix{});
  figure.add(glyph({1, 1, 7, 11}, "f"));
  page.add(Owned<LTFigure>(figure));

  page.container.analyze(make_params());
  EXPECT_EQ(outline(page), (std::vector<std::string>{"box:high", "box:low", "rect", "image",
                                                     "figure", "line:z\n", "line: \n"}));
  EXPECT_FALSE(page.groups().has_value());
  // The figure is not entered: its character is still a raw item.
  const auto& kept = std::get<Owned<LTFigure>>(page.container.items[4]);
  EXPECT_EQ(*kept, figure);

  // Run again, the page has no characters left and stays as it is.
  const LTPage once = page;
  page.container.analyze(make_params());
  EXPECT_EQ(page, once);
}

TEST(ContainerAnalysisTest, PagesWithoutCharactersStayAsTheyAre) {
  LTPage empty(1, {0, 0, 600, 800}, 0);
  empty.container.analyze(make_params());
  EXPECT_TRUE(empty.container.items.empty());
  EXPECT_FALSE(empty.groups().has_value());

  LTPage page(2, {0, 0, 600, 800}, 0);
  page.add(rule(10));
  page.add(LTImage("Im1", {0, 0, 10, 10}, {}, false, 8, {}));
  LTFigure figure("Fm1", {0, 0, 50, 50}, Matrix{});
  figure.add(glyph({1, 1, 7, 11}, "f"));
  page.add(Owned<LTFigure>(figure));
  const LTPage before = page;
  page.container.analyze(make_params());
  EXPECT_EQ(page, before);
  page.container.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(page, before);
  EXPECT_FALSE(page.groups().has_value());
}

TEST(ContainerAnalysisTest, AllSpacePageGivesOnlyEmptyLines) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  page.add(glyph({10, 10, 16, 20}, " "));
  page.add(rule(100));
  page.add(glyph({10, 300, 16, 310}, "\u00A0"));
  page.container.analyze(make_params());
  EXPECT_EQ(outline(page), (std::vector<std::string>{"rect", "line: \n", "line:\u00A0\n"}));
}

TEST(ContainerAnalysisTest, BoxOrderWithoutGrouping) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  // Bottoms 100.0004 and 100.0001 both give -100000: the box further left comes first.
  add_word(page, 300, 100.0004, "right");
  add_word(page, 100, 100.0001, "left");
  add_word(page, 100, 400, "top");
  // A vertical box low on the page still comes before every horizontal box.
  for (double y : {60.0, 50.0, 40.0}) page.add(glyph({500, y, 506, y + 10}, "v"));
  page.container.analyze(make_params({.detect_vertical = true}));
  EXPECT_EQ(outline(page),
            (std::vector<std::string>{"vbox:vvv", "box:top", "box:left", "box:right"}));
}

TEST(ContainerAnalysisTest, TiedBoxesKeepTheirGroupingOrder) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  // Bottoms and left edges within a thousandth: equal keys. The heights (40 and 10) keep the
  // two glyphs out of one box, so the order of their lines decides: b was drawn first, although
  // a lies further left and lower.
  page.add(glyph({200.0004, 100.0004, 206.0004, 140}, "b"));
  add_word(page, 200, 300, "c");
  page.add(glyph({200.0001, 100.0001, 206.0001, 110.0001}, "a"));
  page.container.analyze(make_params());
  EXPECT_EQ(outline(page), (std::vector<std::string>{"box:c", "box:b", "box:a"}));
}

TEST(ContainerAnalysisTest, LinesInsideABoxRunTopToBottom) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  // Drawn bottom line first; both lines are one box.
  add_word(page, 100, 100, "second");
  add_word(page, 100, 112, "first");
  page.container.analyze(make_params());
  ASSERT_EQ(page.container.items.size(), 1u);
  EXPECT_EQ(std::get<TextBoxType>(page.container.items[0]).get_text(), "first\nsecond\n");
}

TEST(ContainerAnalysisTest, AllTextsChangesNothing) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  add_word(page, 100, 100, "some");
  add_word(page, 140, 100, "words");
  add_word(page, 100, 88, "below");
  page.add(rule(50));
  LTPage other = page;
  page.container.analyze(make_params({.all_texts = false}));
  other.container.analyze(make_params({.all_texts = true}));
  EXPECT_EQ(page, other);
}

TEST(ContainerAnalysisTest, BoxOrderKeys) {
  struct Case {
    Rect box;
    bool vertical;
    BoxOrderKey key;
  };
  const Case cases[] = {
      {{1.5, 2.25, 3, 4}, false, {1, -2250, 1500}},
      {{1.5, 2.25, 3, 4}, true, {0, -3000, -2250}},
      // Truncation toward zero: anything within a thousandth of 0 is 0.
      {{0.0009, -0.0009, 1, 1}, false, {1, 0, 0}},
      {{-1.0019, -1.0019, 1, 1}, false, {1, 1001, -1001}},
      {{NaN, NaN, NaN, 1}, true, {0, 0, 0}},
      {{NaN, NaN, 1, 1}, false, {1, 0, 0}},
      {{-Inf, Inf, 1, 1}, false, {1, I64_MIN, I64_MIN}},
      {{0, -1e300, 1e300, 1}, true, {0, I64_MIN, I64_MAX}},
  };
  for (const Case& c : cases) {
    LTTextLineHorizontal hline(0.1);
    hline.component = LTComponent::from_rect(c.box);
    LTTextLineVertical vline(0.1);
    vline.component = LTComponent::from_rect(c.box);
    TextBoxType box = LTTextBoxHorizontal{};
    if (c.vertical) {
      LTTextBoxVertical v;
      v.lines.push_back(vline);
      v.component = vline.component;
      box = v;
    } else {
      LTTextBoxHorizontal h;
      h.lines.push_back(hline);
      h.component = hline.component;
      box = h;
    }
    const BoxOrderKey key = box_order_key(box);
    EXPECT_EQ(key, c.key) << c.box.x0 << " " << c.box.y0 << " " << c.box.x1 << " " << c.box.y1;
  }
}

TEST(ContainerAnalysisTest, BoxesFlowGroupsNumbersAndOrdersTheBoxes) {
  LTPage page(1, {0, 0, 600, 800}, 0);
  add_word(page, 400, 405, "side");
  add_word(page, 100, 700, "top");
  add_word(page, 100, 400, "mid");
  page.add(rule(50));
  page.add(glyph({300, 200, 306, 210}, " "));
  LTPage ungrouped = page;
  const LTPage page_before_analysis = page;

  // "mid" and "side" are the closest pair; their group then joins "top". Reading order puts the
  // higher "top" first and, inside the pair, "mid" before "side", although "side" stands a
  // little higher: the fixed order without grouping would put it first.
  page.container.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(outline(page), (std::vector<std::string>{"box:top#0", "box:mid#1", "box:side#2",
                                                     "rect", "line: \n"}));
  ASSERT_TRUE(page.groups().has_value());
  ASSERT_EQ(page.groups()->size(), 1u);
  EXPECT_EQ(testing::outline_group(page.groups()->front()), "(0 (1 2))");

  ungrouped.container.analyze(make_params());
  EXPECT_EQ(outline(ungrouped), (std::vector<std::string>{"box:top", "box:side", "box:mid",
                                                          "rect", "line: \n"}));

  // Without keeping the groups: the same items, boxes moved rather than copied, no groups.
  LTPage without_groups = page_before_analysis;
  without_groups.container.analyze(make_params({.boxes_flow = 0.5}), false);
  EXPECT_EQ(without_groups.container.items, page.container.items);
  EXPECT_FALSE(without_groups.groups().has_value());

  // Run again, nothing is left to group: items and groups stay.
  const LTPage once = page;
  page.container.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(page, once);
}

TEST(ContainerAnalysisTest, BoxesFlowOnPagesWithoutBoxes) {
  // Only white space: no box, and an empty list of groups.
  LTPage spaces(1, {0, 0, 600, 800}, 0);
  spaces.add(glyph({10, 10, 16, 20}, " "));
  spaces.container.analyze(make_params({.boxes_flow = 0.5}));
  EXPECT_EQ(outline(spaces), (std::vector<std::string>{"line: \n"}));
  ASSERT_TRUE(spaces.groups().has_value());
  EXPECT_TRUE(spaces.groups()->empty());

  // One box: one group that wraps it, the box numbered 0.
  LTPage single(1, {0, 0, 600, 800}, 0);
  for (double y : {60.0, 50.0, 40.0}) single.add(glyph({500, y, 506, y + 10}, "v"));
  single.container.analyze(make_params({.boxes_flow = -1.0, .detect_vertical = true}));
  EXPECT_EQ(outline(single), (std::vector<std::string>{"vbox:vvv#0"}));
  ASSERT_EQ(single.groups()->size(), 1u);
  EXPECT_FALSE(single.groups()->front().vertical);
}

}  // namespace
}  // namespace veltrin
