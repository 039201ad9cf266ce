// Text lines into text boxes: the neighbour test (strict overlap of the widened box, size and
// alignment within the tolerance), closure over shared members and the member order it gives,
// and the line order inside a box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/box_grouping.hpp"

namespace veltrin {
namespace {

using testing::add_bare_line;
using testing::make_params;
using testing::member_indices;
using testing::NaN;
using testing::Inf;


using Members = std::vector<std::vector<std::size_t>>;

struct Line {
  Rect box;
  bool vertical = false;
};

// Groups lines 0 ... n-1 (in that order) and returns each box's line ids, boxes in output order.
Members group(const std::vector<Line>& lines, double line_margin,
              std::vector<bool>* vertical = nullptr) {
  LayoutArena arena;
  std::vector<LineId> ids;
  for (const Line& l : lines) ids.push_back(add_bare_line(arena, l.box, l.vertical));
  const std::vector<BoxId> boxes =
      group_textlines_arena(make_params({.line_margin = line_margin}), arena, ids);
  Members out;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].index, i);  // appended in output order
    out.push_back(member_indices(arena.box_at(boxes[i])));
    if (vertical) vertical->push_back(arena.box_at(boxes[i]).vertical);
  }
  EXPECT_EQ(arena.boxes.size(), boxes.size());
  return out;
}

TEST(BoxGroupingTest, NeighboursAndMemberOrder) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    Members boxes;
    double line_margin = 0.5;
  };
  const Case cases[] = {
      {"no lines", {}, {}},
      {"one line", {{{0, 0, 50, 10}}}, {{0}}},
      // Equal heights 10, equal x0: the widened box reaches 5 beyond each edge.
      {"gap below line_margin x height", {{{0, 20, 50, 30}}, {{0, 5.1, 50, 15.1}}}, {{1, 0}}},
      {"gap equal to line_margin x height", {{{0, 20, 50, 30}}, {{0, 5, 50, 15}}}, {{0}, {1}}},
      // Heights 10 and 6 four apart: the tall line (d = 5) takes the short one, the short one
      // (d = 3) does not take the tall one. Either way one box; the member order tells who
      // came first.
      {"tall line first", {{{0, 20, 50, 30}}, {{0, 10, 50, 16}}}, {{1, 0}}},
      {"short line first", {{{0, 10, 50, 16}}, {{0, 20, 50, 30}}}, {{1, 0}}},
      {"centres within d", {{{0, 20, 100, 30}}, {{35, 8, 75, 18}}}, {{1, 0}}},
      {"centres beyond d", {{{0, 20, 100, 30}}, {{35.5, 8, 75.5, 18}}}, {{0}, {1}}},
      {"ends aligned", {{{0, 20, 100, 30}}, {{60, 8, 100, 18}}}, {{1, 0}}},
      // Heights 10 and 4: 6 apart, more than either line's tolerance (5 and 2).
      {"heights differ by more than d", {{{0, 20, 50, 30}}, {{0, 14, 50, 18}}}, {{0}, {1}}},
      {"horizontal and vertical never share",
       {{{0, 0, 50, 10}}, {{0, 10.5, 10, 60}, true}},
       {{0}, {1}}},
      // A and C are too far apart, B is a neighbour of both.
      {"chain", {{{0, 40, 50, 50}}, {{0, 28, 50, 38}}, {{0, 16, 50, 26}}}, {{2, 1, 0}}},
      {"two boxes, output by earliest line",
       {{{0, 100, 50, 110}}, {{0, 0, 50, 10}}, {{0, 88, 50, 98}}, {{0, 12, 50, 22}}},
       {{2, 0}, {3, 1}}},
      {"vertical lines side by side",
       {{{20, 0, 30, 100}, true}, {{8, 0, 18, 100}, true}, {{100, 0, 110, 100}, true}},
       {{1, 0}, {2}}},
      // line_margin 0: only equal sizes, strictly overlapping, exactly aligned.
      {"margin 0, overlapping equal lines", {{{0, 0, 50, 10}}, {{0, 5, 50, 15}}}, {{1, 0}}, 0.0},
      {"margin 0, touching lines", {{{0, 0, 50, 10}}, {{0, 10, 50, 20}}}, {{0}, {1}}, 0.0},
      {"margin 0, shifted line", {{{0, 0, 50, 10}}, {{0.001, 5, 50.002, 15}}}, {{0}, {1}}, 0.0},
      {"margin 0, centres equal", {{{0, 0, 50, 10}}, {{5, 5, 45, 15}}}, {{1, 0}}, 0.0},
      // Negative or NaN: no line is aligned with any, not even itself.
      {"negative margin", {{{0, 0, 50, 10}}, {{0, 5, 50, 15}}}, {{0}, {1}}, -0.5},
      {"NaN margin", {{{0, 0, 50, 10}}, {{0, 5, 50, 15}}}, {{0}, {1}}, NaN},
      {"NaN line", {{{NaN, 0, 50, 10}}, {{0, 5, 50, 15}}}, {{0}, {1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(group(c.lines, c.line_margin), c.boxes) << c.name;
  }
}

TEST(BoxGroupingTest, BoxTakesTheOrientationOfItsLines) {
  std::vector<bool> vertical;
  group({{{0, 0, 50, 10}}, {{100, 0, 110, 50}, true}, {{112, 0, 122, 50}, true}}, 0.5, &vertical);
  EXPECT_EQ(vertical, (std::vector<bool>{false, true}));
}

TEST(BoxGroupingTest, LineThatIsNotItsOwnNeighbourStaysInOneBox) {
  // Line 0 is infinitely tall, so its tolerance is infinite and it gathers line 1, which spans
  // the whole x axis. Line 1 is not its own neighbour (its x differences are inf - inf) and
  // does not take line 0 either; it takes back the slot it was gathered into, so both stand
  // in one box, gathered at line 1's turn.
  EXPECT_EQ(group({{{0, 0, 10, Inf}}, {{-Inf, 20, Inf, 30}}}, 0.5), (Members{{1, 0}}));
  // Line 2 is gathered by line 0 too, and at its turn takes back what line 1 holds by then.
  EXPECT_EQ(group({{{0, 0, 10, Inf}}, {{-Inf, 20, Inf, 30}}, {{-Inf, 31, Inf, 41}}}, 0.5),
            (Members{{2, 1, 0}}));
}

TEST(BoxGroupingTest, NeighbourPairsAreBounded) {
  // The chain A-B-C: A's turn examines two pairs (A and B), which uses up a bound of 2. B still
  // takes back the box A put it in; C looks for no neighbours and stands alone.
  LayoutArena arena;
  std::vector<LineId> ids;
  for (const Rect& r : {Rect{0, 40, 50, 50}, Rect{0, 28, 50, 38}, Rect{0, 16, 50, 26}}) {
    ids.push_back(add_bare_line(arena, r));
  }
  const std::vector<BoxId> boxes = group_textlines_arena(make_params(), arena, ids, 2);
  Members got;
  for (BoxId id : boxes) got.push_back(member_indices(arena.box_at(id)));
  EXPECT_EQ(got, (Members{{1, 0}, {2}}));

  // Lines piled on one spot: with the bound used up at once, every line still lands in exactly
  // one box.
  LayoutArena pile;
  std::vector<LineId> piled;
  for (int i = 0; i < 200; ++i) {
    piled.push_back(add_bare_line(pile, {0, 0, 50, i % 3 == 0 ? 10.0 : 30.0}));
  }
  std::vector<int> seen(piled.size(), 0);
  for (BoxId id : group_textlines_arena(make_params(), pile, piled, 150)) {
    for (LineId line : pile.box_at(id).lines) ++seen[line.index];
  }
  EXPECT_EQ(seen, std::vector<int>(piled.size(), 1));
}

TEST(BoxGroupingTest, CandidatesComeInPositionOrder) {
  // Line 0 gathers 2 and 3; line 2 takes that box over as [2, 0, 3]. Line 3 meets 0 first
  // among its candidates, and the box 0 belongs to follows right after it.
  EXPECT_EQ(group({{{0, 30, 50, 40}}, {{200, 30, 250, 40}}, {{0, 18, 50, 28}}, {{0, 24, 50, 34}}},
                  0.5),
            (Members{{3, 0, 2}, {1}}));
}

TEST(BoxGroupingTest, LinesInsideABoxRunTopToBottom) {
  auto line = [](double x1, double y1) {
    LTTextLineHorizontal l(0.1);
    l.set_bbox(0, y1 - 10, x1, y1);
    return l;
  };
  auto tops = [](const LTTextBoxHorizontal& box) {
    std::vector<double> out;
    for (const auto& l : box.lines) out.push_back(l.y1());
    return out;
  };
  LTTextBoxHorizontal box;
  for (double y1 : {10.0, 30.0, 20.0}) box.add(line(50, y1));
  box.analyze();
  EXPECT_EQ(tops(box), (std::vector<double>{30, 20, 10}));

  // Equal keys keep member order (told apart by width).
  LTTextBoxHorizontal ties;
  ties.add(line(1, 10));
  ties.add(line(2, 20));
  ties.add(line(3, 10));
  const LTComponent before = ties.component;
  ties.analyze();
  EXPECT_EQ(ties.component, before);
  ASSERT_EQ(ties.lines.size(), 3u);
  EXPECT_EQ(ties.lines[0].x1(), 2);
  EXPECT_EQ(ties.lines[1].x1(), 1);
  EXPECT_EQ(ties.lines[2].x1(), 3);

  // A NaN key does not stop the sort; the other lines still come top to bottom.
  LTTextBoxHorizontal odd;
  for (double y1 : {10.0, NaN, 30.0, 20.0, NaN}) odd.add(line(50, y1));
  odd.analyze();
  std::vector<double> numbers;
  for (double y : tops(odd)) {
    if (!std::isnan(y)) numbers.push_back(y);
  }
  EXPECT_EQ(numbers, (std::vector<double>{30, 20, 10}));
  EXPECT_EQ(odd.lines.size(), 5u);
}

TEST(BoxGroupingTest, VerticalBoxLinesRunRightToLeft) {
  auto line = [](double x1, double y0) {
    LTTextLineVertical l(0.1);
    l.set_bbox(x1 - 10, y0, x1, 100);
    return l;
  };
  LTTextBoxVertical box;
  box.add(line(10, 0));
  box.add(line(30, 1));
  box.add(line(10, 2));
  box.add(line(20, 3));
  box.analyze();
  std::vector<std::pair<double, double>> got;
  for (const auto& l : box.lines) got.emplace_back(l.x1(), l.y0());
  EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{30, 1}, {20, 3}, {10, 0}, {10, 2}}));
  // The box does not change.
  EXPECT_EQ(box.component, (LTComponent{0, 0, 30, 100}));
}

}  // namespace
}  // namespace veltrin
