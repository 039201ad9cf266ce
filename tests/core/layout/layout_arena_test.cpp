// The layout arena: which lines count as empty (extent and Unicode white space), and turning
// arena lines and boxes into layout items without changing the arena.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/line_grouping.hpp"

namespace veltrin {
namespace {

using testing::glyph;
using testing::make_params;
using testing::MAX;
using testing::NaN;
using testing::Inf;


// Each case is grouped with the default parameters into exactly one line, whose box may then be
// overwritten, before line_is_empty is asked. The cases show a line counting as empty when its
// width or height is zero or negative, or when its characters' joined text is empty or only white
// space.
TEST(LayoutArenaTest, LineIsEmpty) {
  struct Case {
    const char* name;
    std::vector<std::pair<Rect, std::string>> chars;  // side by side: one line
    bool empty;
    // Replaces the line's box: grouping never leaves a NaN in it (unions skip NaN operands).
    std::optional<Rect> line_box = std::nullopt;
  };
    // One 10 by 10 glyph, with next 0.5 to its right: close enough that the two join one line with
    // no word space between them.
    const Rect box{0, 0, 10, 10};
  const Rect next{10.5, 0, 20.5, 10};
  // In the last case the NaN box joins no union, so the line keeps the empty box {MAX, MAX, -MAX,
  // -MAX}. That box's width is negative, so the line is empty despite its letter.
  const Case cases[] = {
      {"a letter", {{box, "a"}}, false},
      {"a space", {{box, " "}}, true},
      {"no-break space U+00A0", {{box, "\u00A0"}}, true},
      {"ideographic space U+3000", {{box, "\u3000"}}, true},
      {"zero width space U+200B", {{box, "\u200B"}}, false},
      {"byte order mark U+FEFF", {{box, "\uFEFF"}}, false},
      {"empty text", {{box, ""}}, true},
      {"tab and next line", {{box, "\t"}, {next, "\u0085"}}, true},
      {"space then letter", {{box, " "}, {next, "b"}}, false},
      {"ill-formed UTF-8", {{box, "\xC2"}}, false},
      // The texts are taken together: U+00A0 split over two characters is still white space.
      {"white space split over two characters", {{box, "\xC2"}, {next, "\xA0"}}, true},
      {"zero width", {{{0, 0, 0, 10}, "a"}}, true},
      {"zero height", {{{0, 0, 10, 0}, "a"}}, true},
      {"negative width", {{{10, 0, 0, 10}, "a"}}, true},
      // A NaN width or height is not <= 0: the text decides.
      {"NaN width, letter", {{box, "a"}}, false, Rect{NaN, 0, 10, 10}},
      {"NaN width, space", {{box, " "}}, true, Rect{NaN, 0, 10, 10}},
      {"infinite edges, letter", {{box, "a"}}, false, Rect{0, Inf, 10, Inf}},
      {"NaN character's line", {{{NaN, NaN, NaN, NaN}, "a"}}, true},
  };
  for (const Case& c : cases) {
    LayoutArena arena;
    for (const auto& [r, text] : c.chars) arena.push_char(glyph(r, text));
    // ASSERT ends the whole test on the first case that does not yield a single line.
    const std::vector<LineId> ids = group_objects_arena(make_params(), arena);
    ASSERT_EQ(ids.size(), 1u) << c.name;
    // Only the box is replaced through common(); the line's characters and text stay as grouping
    // made them.
    if (c.line_box) arena.line_at(ids[0]).common().component = LTComponent::from_rect(*c.line_box);
    EXPECT_EQ(arena.line_is_empty(ids[0]), c.empty) << c.name;
  }
}

TEST(LayoutArenaTest, MaterializedLineCopiesItsElements) {
  LayoutArena arena;
  // A builder-made character with its own font, size and tag, so the equality checks below cover
  // those fields too.
  const LTChar a = LTCharBuilder({0, 0, 10, 10}, "a", "Times", 12).tag("P").build();
  const LTChar b = glyph({12, 0, 22, 10}, "b");
  arena.push_char(a);
  arena.push_char(b);
  // The 2-unit gap exceeds 0.05 x 10 = 0.5, so a space annotation goes between a and b. The
  // non-default margin also shows that word_margin is copied into the line.
  const std::vector<LineId> ids = group_objects_arena(make_params({.word_margin = 0.05}), arena);
  ASSERT_EQ(ids.size(), 1u);
  // Snapshots of the arena's stores; materializing must leave all three unchanged.
  const std::vector<LayoutChar> chars_before = arena.chars;
  const std::vector<LTAnno> annos_before = arena.annos;
  const std::vector<ArenaTextLine> lines_before = arena.lines;

  const TextLineType line = arena.materialize_line(ids[0]);
  const auto& h = std::get<LTTextLineHorizontal>(line);
  EXPECT_EQ(h.component, (LTComponent{0, 0, 22, 10}));
  EXPECT_EQ(h.word_margin, 0.05);
  EXPECT_EQ(h.x1_tracker, 22);
  // a, the word-space annotation, b, then the closing newline annotation.
  ASSERT_EQ(h.elements.size(), 4u);
  EXPECT_EQ(std::get<LTChar>(h.elements[0]), a);
  EXPECT_EQ(std::get<LTAnno>(h.elements[1]).text, " ");
  EXPECT_EQ(std::get<LTChar>(h.elements[2]), b);
  EXPECT_EQ(std::get<LTAnno>(h.elements[3]).text, "\n");
  EXPECT_EQ(line.get_text(), "a b\n");

  EXPECT_EQ(arena.chars, chars_before);
  EXPECT_EQ(arena.annos, annos_before);
  EXPECT_EQ(arena.lines, lines_before);
  // The list form given one id returns the same line as the single call.
  EXPECT_EQ(arena.materialize_lines(ids), std::vector<TextLineType>{line});
}

TEST(LayoutArenaTest, MaterializedBoxCoversItsLines) {
  LayoutArena arena;
  const LineId top = testing::add_bare_line(arena, {0, 20, 40, 30});
  const LineId bottom = testing::add_bare_line(arena, {5, 8, 50, 18});
  const LineId side = testing::add_bare_line(arena, {100, 0, 110, 50}, true);
  // Members are listed bottom first; materializing keeps this order rather than sorting by
  // position.
  const BoxId both = arena.push_box({false, {bottom, top}});
  const BoxId mixed = arena.push_box({false, {side}});
  const BoxId vertical = arena.push_box({true, {side}});

  const TextBoxType box = arena.materialize_box(both);
  const auto& h = std::get<LTTextBoxHorizontal>(box);
  // The union of both lines: x from 0 to 50, y from 8 to 30.
  EXPECT_EQ(h.component, (LTComponent{0, 8, 50, 30}));
  // No index has been assigned yet, so it stays -1.
  EXPECT_EQ(h.index, -1);
  ASSERT_EQ(h.lines.size(), 2u);
  EXPECT_EQ(h.lines[0].component, (LTComponent{5, 8, 50, 18}));  // member order kept
  EXPECT_EQ(h.lines[1].component, (LTComponent{0, 20, 40, 30}));

  // A line of the other orientation is dropped; the box keeps the empty box.
  const TextBoxType mixed_box = arena.materialize_box(mixed);
  const auto& dropped = std::get<LTTextBoxHorizontal>(mixed_box);
  EXPECT_TRUE(dropped.lines.empty());
  // With no lines left, the box stays the empty box with inverted extremes.
  EXPECT_EQ(dropped.component, (LTComponent{MAX, MAX, -MAX, -MAX}));

  // Boxes come back in the order of the ids given, not in the order they were pushed.
  const std::vector<TextBoxType> boxes = arena.materialize_boxes(std::vector{vertical, both});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].is_vertical());
  EXPECT_EQ(boxes[0].component(), (LTComponent{100, 0, 110, 50}));
  EXPECT_EQ(boxes[1], box);
}

}  // namespace
}  // namespace veltrin
