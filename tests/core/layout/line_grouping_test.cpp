// Characters into text lines: the walk over consecutive pairs, the strict alignment tests, word
// spaces and line ends, vertical lines, and characters that align with nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/line_grouping.hpp"

namespace veltrin {
namespace {

using testing::describe_lines;
using testing::glyph;
using testing::make_params;
using testing::ParamValues;
using testing::MAX;
using testing::NaN;


// One walk case: the characters in push order, and the expected lines as describe_lines writes
// them. As the cases read, H or V gives the orientation, numbers are character indices, _ is a
// word space and $ is the line's end.
struct WalkCase {
  const char* name;
  std::vector<Rect> chars;
  std::vector<std::string> lines;
  // Left empty, make_params takes its defaults.
  ParamValues params = {};
};

// Pushes one glyph per rectangle, so character indices equal positions in boxes, then groups the
// whole arena and describes every returned line.
std::vector<std::string> walk(const std::vector<Rect>& boxes, const LAParams& params,
                              LayoutArena& arena) {
  for (const Rect& r : boxes) arena.push_char(glyph(r));
  return describe_lines(arena, group_objects_arena(params, arena));
}

TEST(LineGroupingTest, WalksOverConsecutivePairs) {
  const ParamValues vertical{.detect_vertical = true};
  const ParamValues tall_overlap{.line_overlap = 1.5};
  const Rect nan_box{NaN, NaN, NaN, NaN};
  // Tracker case traced: after character 1 the tracker is 15, not 30, and 15 + 0.1 x 10 = 16 <
  // 16.5, so a space goes before character 2. In the detect_vertical column the tracker starts at
  // 40; 39 + 1 is not below 40, so 0 and 1 join with no space, while 20 + 1 < 29 puts a space
  // before 2.
  const WalkCase cases[] = {
      {"one character", {{0, 0, 10, 10}}, {"H 0 $"}},
      {"side by side, small gap", {{0, 0, 10, 10}, {10.5, 0, 20.5, 10}}, {"H 0 1 $"}},
      {"gap above word margin", {{0, 0, 10, 10}, {12, 0, 22, 10}}, {"H 0 _ 1 $"}},
      // 0.1 x max(0.5, 10) = 1 of the new, narrow but tall character: 10 < 9.5 fails.
      {"word margin from the larger dimension", {{0, 0, 10, 10}, {10.5, 0, 11, 10}}, {"H 0 1 $"}},
      // hdistance 20 against char_margin x max width 20: strict, so no line.
      {"gap equal to char margin", {{0, 0, 10, 10}, {30, 0, 35, 10}}, {"H 0 $", "H 1 $"}},
      // The second character's width (10) sets the bound, not the first's (5).
      {"larger width bounds the gap", {{0, 0, 5, 10}, {24.5, 0, 34.5, 10}}, {"H 0 _ 1 $"}},
      {"larger width at the bound", {{0, 0, 5, 10}, {25, 0, 35, 10}}, {"H 0 $", "H 1 $"}},
      {"neither aligns", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {"H 0 $", "H 1 $"}},
      {"a break starts a new line with the breaking character",
       {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 50, 10, 60}, {10, 50, 20, 60}},
       {"H 0 1 $", "H 2 3 $"}},
      {"the tracker follows the last character",
       {{0, 0, 30, 10}, {5, 0, 15, 10}, {16.5, 0, 26.5, 10}},
       {"H 0 1 _ 2 $"}},
      {"a character reaching back left gets no space", {{20, 0, 30, 10}, {12, 0, 22, 10}},
       {"H 0 1 $"}},
      {"stacked column without detect_vertical",
       {{0, 40, 10, 50}, {0, 29, 10, 39}, {0, 10, 10, 20}},
       {"H 0 $", "H 1 $", "H 2 $"}},
      {"stacked column with detect_vertical",
       {{0, 40, 10, 50}, {0, 29, 10, 39}, {0, 10, 10, 20}},
       {"V 0 1 _ 2 $"},
       vertical},
      {"a vertical line broken by a character to the side",
       {{0, 40, 10, 50}, {0, 29, 10, 39}, {100, 0, 110, 10}},
       {"V 0 1 $", "H 2 $"},
       vertical},
      {"vertical gap equal to char margin", {{0, 40, 10, 50}, {0, 10, 10, 20}},
       {"H 0 $", "H 1 $"},
       vertical},
      // Both tests hold for the first pair: 0 stands alone and 1 is compared with 2.
      {"both align", {{0, 0, 10, 10}, {0, 0, 10, 10}, {10.5, 0, 20.5, 10}},
       {"H 0 $", "H 1 2 $"},
       vertical},
      {"zero-width characters", {{0, 0, 0, 10}, {0, 0, 0, 10}}, {"H 0 $", "H 1 $"}},
      {"zero height inside the other's extent", {{0, 0, 10, 10}, {10, 5, 20, 5}}, {"H 0 1 $"}},
      {"zero height on the other's edge", {{0, 0, 10, 10}, {10, 10, 20, 10}},
       {"H 0 $", "H 1 $"}},
      // voverlap is min(|0 - 30|, |10 - -20|) = 30, not the shared 10: 1.5 x 10 < 30.
      {"containing box", {{0, 0, 10, 10}, {10, -20, 20, 30}}, {"H 0 1 $"}, tall_overlap},
      {"NaN character alone", {{0, 0, 10, 10}, nan_box, {10.5, 0, 20.5, 10}},
       {"H 0 $", "H 1 $", "H 2 $"}},
      {"NaN character ends an open line",
       {{0, 0, 10, 10}, {10.5, 0, 20.5, 10}, nan_box, {21, 0, 31, 10}},
       {"H 0 1 $", "H 2 $", "H 3 $"},
       vertical},
  };
  // A fresh arena per case keeps the character indices starting at 0.
  for (const WalkCase& c : cases) {
    LayoutArena arena;
    EXPECT_EQ(walk(c.chars, make_params(c.params), arena), c.lines) << c.name;
  }
}

// An empty arena yields no line ids and leaves the line and annotation stores empty.
TEST(LineGroupingTest, NoCharactersWritesNothing) {
  LayoutArena arena;
  EXPECT_TRUE(group_objects_arena(make_params(), arena).empty());
  EXPECT_TRUE(arena.lines.empty());
  EXPECT_TRUE(arena.annos.empty());
}

TEST(LineGroupingTest, LineFieldsFollowTheirCharacters) {
  LayoutArena arena;
  // A non-default word margin, to see it copied into each line, plus vertical detection for the
  // second pair.
  const auto params = make_params({.word_margin = 0.25, .detect_vertical = true});
  // A horizontal pair, then a vertical pair far away.
  for (const Rect& r : {Rect{0, 0, 10, 10}, Rect{10, -1, 20, 9}, Rect{100, 50, 110, 60},
                        Rect{100.5, 35, 110.5, 45}}) {
    arena.push_char(glyph(r));
  }
  // Two lines, numbered in the order they were created.
  const std::vector<LineId> ids = group_objects_arena(params, arena);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].index, 0u);
  EXPECT_EQ(ids[1].index, 1u);

  const auto& h = std::get<ArenaTextLineHorizontal>(arena.line_at(ids[0]));
  // The union of the first pair; the second character's y0 of -1 lowers the bottom.
  EXPECT_EQ(h.component, (LTComponent{0, -1, 20, 10}));
  // The x1 of the line's last character.
  EXPECT_EQ(h.x1_tracker, 20);
  EXPECT_EQ(h.word_margin, 0.25);

  const auto& v = std::get<ArenaTextLineVertical>(arena.line_at(ids[1]));
  // The vertical union; the tracker then holds the y0 of the lower, last character.
  EXPECT_EQ(v.component, (LTComponent{100, 35, 110.5, 60}));
  EXPECT_EQ(v.y0_tracker, 35);
  // 45 + 0.25 x 10 < 50: a space before the second character.
  EXPECT_EQ(testing::describe_line(arena, ids[1]), "V 2 _ 3 $");

  // A NaN character's line keeps the empty box and its tracker takes the NaN.
  LayoutArena lone;
  lone.push_char(glyph({NaN, NaN, NaN, NaN}));
  const std::vector<LineId> one = group_objects_arena(params, lone);
  const auto& n = std::get<ArenaTextLineHorizontal>(lone.line_at(one.at(0)));
  EXPECT_EQ(n.component, (LTComponent{MAX, MAX, -MAX, -MAX}));
  EXPECT_TRUE(std::isnan(n.x1_tracker));
}

TEST(LineGroupingTest, EveryCharacterLandsInExactlyOneLine) {
  // Characters that alternate between aligning and not, over both orientations.
  LayoutArena arena;
  const auto params = make_params({.detect_vertical = true});
  // A fixed seed makes the 2000 positions the same on every run.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 24 bits of the state, divided by 2^24, give a double in [0, 1).
    return static_cast<double>(state >> 40) / static_cast<double>(1ULL << 24);
  };
  for (int i = 0; i < 2000; ++i) {
    // Snapping to an 8 by 8 grid of 10-unit cells makes neighbours share edges exactly. With 2000
    // characters in 64 cells it also repeats cells, so consecutive pairs keep switching between
    // aligning and not.
    const double x = std::floor(next() * 8) * 10;
    const double y = std::floor(next() * 8) * 10;
    arena.push_char(glyph({x, y, x + 10, y + 10}));
  }
  const std::vector<LineId> ids = group_objects_arena(params, arena);
  std::vector<int> seen(arena.chars.size(), 0);
  for (LineId id : ids) {
    const auto& elements = arena.elements_of(id);
    // Each line ends with its closing newline annotation, so it is never empty of elements.
    ASSERT_FALSE(elements.empty());
    ASSERT_TRUE(std::holds_alternative<AnnoId>(elements.back()));
    EXPECT_EQ(arena.anno_at(std::get<AnnoId>(elements.back())).text, "\n");
    // previous and first check that character indices rise within a line.
    std::size_t previous = 0;
    bool first = true;
    for (const ArenaElem& elem : elements) {
      if (const auto* ch = std::get_if<CharId>(&elem)) {
        ++seen[ch->index];
        // Stored order inside a line.
        EXPECT_TRUE(first || ch->index > previous);
        previous = ch->index;
        first = false;
      }
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "character " << i;
  // The count matches the arena's stored lines, so no line was stored without being returned.
  EXPECT_EQ(ids.size(), arena.lines.size());
}

}  // namespace
}  // namespace veltrin
