// Text assembly inside a cell: plain mode (lines of words, right-to-left lines, directions),
// the joining of lines, and layout mode with its grid, blank rows, trailing rows and bounds.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "char_builders.hpp"
#include "core/layout/table/text_layout.hpp"
#include "core/layout/table/text_plain.hpp"
#include "core/limits.hpp"

namespace veltrin::table {
namespace {

using testing::CharMaker;
using testing::concat;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using testing::kAlef;
using testing::kBet;

// Selects every character, as indices 0 to n-1 in input order.
std::vector<CharId> all_ids(const std::vector<CharObj>& chars) {
  std::vector<CharId> ids;
  for (CharId i = 0; i < chars.size(); ++i) ids.push_back(i);
  return ids;
}

// adjust edits default TextSettings before extraction, so each case states only where it departs
// from the defaults.
struct TextCase {
  const char* name;
  std::function<void(TextSettings&)> adjust;
  std::vector<CharObj> chars;
  std::string expected;
};

TEST(PlainTextTest, Lines) {
  CharMaker ch;
  const auto none = [](TextSettings&) {};
  // The 3-unit gap in "tops 3 apart share a line" equals the default y_tolerance of 3.0. The
  // Hebrew cases show that a line holding right-to-left text has its word runs reversed, Latin and
  // digits included.
  const std::vector<TextCase> cases = {
      {"no characters", none, {}, ""},
      {"blank characters only", none, {ch(" ", 0, 0, 5, 10), ch("\t", 5, 0, 10, 10)}, ""},
      {"two words on a line and one below", none,
       concat({ch.run("ab", 0, 0), ch.run("cd", 20, 0), ch.run("ef", 0, 20)}), "ab cd\nef"},
      {"tops 3 apart share a line", none, concat({ch.run("ab", 0, 0), ch.run("cd", 20, 3)}),
       "ab cd"},
      {"lines come top to bottom whatever the input order", none,
       concat({ch.run("ef", 0, 20), ch.run("ab", 0, 0)}), "ab\nef"},
      // Text flow keeps "cd" before "ab" in the words, but a line is still read by position.
      {"text flow still orders a line by position",
       [](TextSettings& s) { s.use_text_flow = true; },
       concat({ch.run("cd", 20, 0), ch.run("ab", 0, 0)}), "ab cd"},
      {"a right-to-left line reads its words from the right", none,
       concat({ch.run("L", 0, 0), ch.run(kAlef, 20, 0), ch.run(kBet, 40, 0)}),
       kBet + " " + kAlef + " L"},
      {"runs: Latin, two Hebrew words, a number", none,
       concat({ch.run("L", 0, 0), ch.run(kAlef, 20, 0), ch.run(kBet, 40, 0), ch.run("7", 60, 0)}),
       "7 " + kBet + " " + kAlef + " L"},
      {"bottom-to-top lines are clustered from the bottom and reversed",
       [](TextSettings& s) { s.line_dir = TextDir::Btt; },
       concat({ch.run("ef", 0, 20), ch.run("ab", 0, 0)}), "ab\nef"},
      // Words run right to left ("ba", "dc"), "dc" ends further right and comes first, then
      // the line's characters are reversed.
      {"right-to-left characters", [](TextSettings& s) { s.char_dir = TextDir::Rtl; },
       concat({ch.run("ab", 0, 0), ch.run("cd", 20, 0)}), "ab cd"},
  };
  // Every case starts from default settings, applies its adjustment and selects all of its
  // characters.
  for (const TextCase& t : cases) {
    TextSettings settings;
    t.adjust(settings);
    EXPECT_EQ(extract_text_from_char_ids(t.chars, all_ids(t.chars), settings, ch.lookup()),
              t.expected)
        << t.name;
  }
}

// Ids 3 and 2 select "d" and "c" from a, b, c, d, and the output is still "cd", so the id list
// chooses characters but not their order. An empty id list gives an empty string.
TEST(PlainTextTest, IdsPickCharacters) {
  CharMaker ch;
  const std::vector<CharObj> chars = concat({ch.run("ab", 0, 0), ch.run("cd", 20, 0)});
  const std::vector<CharId> some = {3, 2};
  EXPECT_EQ(extract_text_from_char_ids(chars, some, {}, ch.lookup()), "cd");
  EXPECT_EQ(extract_text_from_char_ids(chars, {}, {}, ch.lookup()), "");
}

TEST(PlainTextTest, RtlWordRuns) {
  const auto word = [](std::string text) {
    WordObj w;
    w.text = std::move(text);
    return w;
  };
  // Only the text is set, so the reordering can depend on nothing but the words' text and their
  // order.
  const WordObj l = word("L"), a = word(kAlef), b = word(kBet), n = word("12"), p = word("!");
  const std::vector<const WordObj*> in = {&l, &a, &b, &n, &p};
  // Neutral words form runs of their own: [L] [A B] [12 !] -> [12 !] [B A] [L].
  EXPECT_EQ(reorder_visual_words_for_rtl_line(in),
            (std::vector<const WordObj*>{&n, &p, &b, &a, &l}));
  // An empty line reorders to an empty result.
  EXPECT_TRUE(reorder_visual_words_for_rtl_line({}).empty());
}

struct MapCase {
  std::vector<std::string> lines;
  TextDir line_dir;
  TextDir char_dir;
  std::string expected;
};

// With Ltr lines and Ttb characters the map is transposed: "ab" and "c" become the columns of the
// rows "ac" and "b ", and the short line is padded with a space. With Rtl lines the columns run
// from the right, giving "ca" and " b". Empty or all-empty input gives "".
TEST(PlainTextTest, TextmapToString) {
  const std::vector<MapCase> cases = {
      {{"ab", "c"}, TextDir::Ttb, TextDir::Ltr, "ab\nc"},
      {{"ab", "c"}, TextDir::Btt, TextDir::Ltr, "c\nab"},
      {{"ab", "c"}, TextDir::Ttb, TextDir::Rtl, "ba\nc"},
      {{"ab", "c"}, TextDir::Ltr, TextDir::Ttb, "ac\nb "},
      {{"ab", "c"}, TextDir::Ltr, TextDir::Btt, "a \nbc"},
      {{"ab", "c"}, TextDir::Rtl, TextDir::Ttb, "ca\n b"},
      {{kAlef + "x", "y"}, TextDir::Ltr, TextDir::Ttb, kAlef + "y\nx "},
      {{}, TextDir::Ltr, TextDir::Ttb, ""},
      {{}, TextDir::Ttb, TextDir::Ltr, ""},
      {{"", ""}, TextDir::Ltr, TextDir::Ttb, ""},
  };
  // A failure reports the expected string, since these cases have no names.
  for (const MapCase& t : cases) {
    EXPECT_EQ(textmap_to_string(t.lines, t.line_dir, t.char_dir), t.expected)
        << t.expected;
  }
}

// box is the cell's bounds, which set the size of the character grid.
struct LayoutCase {
  const char* name;
  std::function<void(TextSettings&)> adjust;
  BBox box;
  std::vector<CharObj> chars;
  std::string expected;
};

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// In these cases one column is 7.25 units wide and one row 13 high: a width of 72.5 gives 10
// columns, a height of 26 gives 2 rows, a character at x 14.5 lands in column 2, and one at top 26
// lands in row 2.
TEST(LayoutTextTest, Grid) {
  CharMaker ch;
  const auto none = [](TextSettings&) {};
  // A full blank row for the 72.5-wide boxes: ten spaces and a line feed.
  const std::string blank10 = spaces(10) + "\n";
  const std::vector<LayoutCase> cases = {
      {"no characters give no grid", none, {0, 0, 72.5, 26}, {}, ""},
      {"blank characters give no grid", none, {0, 0, 72.5, 26}, {ch(" ", 0, 0, 5, 10)}, ""},
      // W = 10, H = 2: k = 1 writes one line feed, which is removed again.
      {"a word placed in its row", none, {0, 0, 72.5, 26}, ch.run("ab", 14.5, 0),
       "  ab      "},
      {"rows above the first line are blank", none, {0, 0, 72.5, 39}, ch.run("a", 0, 26),
       blank10 + blank10 + "a" + spaces(9)},
      // "b" is at column 1 right after "a": still one space between words.
      {"words on a row keep one space", none, {0, 0, 72.5, 13},
       {ch("a", 0, 0, 4, 10), ch("b", 7.25, 0, 10, 10)}, "a b" + spaces(7)},
      {"a later line below", none, {0, 0, 72.5, 39},
       concat({ch.run("a", 0, 0), ch.run("b", 0, 13)}),
       "a" + spaces(9) + "\nb" + spaces(9)},
      // "b" is higher, so it heads the line and sets its row (top 6: row 0), though "a" (top 7:
      // row 1) comes first along the row.
      {"the line's row comes from its first word by height", none, {0, 0, 72.5, 26},
       {ch("a", 0, 7, 4, 17), ch("b", 14.5, 6, 19, 16)}, "a b" + spaces(7)},
      {"trailing rows fill the height", none, {0, 0, 72.5, 52}, ch.run("a", 0, 0),
       "a" + spaces(9) + "\n" + blank10 + spaces(10)},
      {"trailing rows without width are bare line feeds", none, {0, 0, 0, 39},
       ch.run("a", 0, 0), "a\n"},
      {"a width of half a column rounds up to one", none, {0, 0, 3.625, 13},
       ch.run("a", 0, 13), " \na"},
      {"just under half rounds down to none", none, {0, 0, 3.6, 13}, ch.run("a", 0, 13), "\na"},
      {"a ligature takes two columns", none, {0, 0, 72.5, 13}, ch.run("\xEF\xAC\x82", 0, 0),
       "fl" + spaces(8)},
      {"a row is shown in display order", none, {0, 0, 14.5, 13},
       ch.run(kAlef + kBet, 0, 0), kBet + kAlef},
      {"not when lines run bottom to top", [](TextSettings& s) { s.line_dir = TextDir::Btt; },
       {0, 0, 14.5, 13}, ch.run(kAlef + kBet, 0, 3), kAlef + kBet},
      // With text flow the words are not sorted: "b" comes first and "a" needs a separator.
      {"text flow keeps the input order", [](TextSettings& s) { s.use_text_flow = true; },
       {0, 0, 72.5, 13}, {ch("b", 14.5, 0, 19, 10), ch("a", 0, 0, 4, 10)},
       "  b a     "},
      {"a degenerate box writes only the words", none, {0, 0, -5, -5}, ch.run("ab", 0, 0),
       "ab"},
  };
  // As in the plain cases, settings are adjusted defaults and every character is selected.
  for (const LayoutCase& t : cases) {
    TextSettings settings;
    t.adjust(settings);
    EXPECT_EQ(extract_text_from_char_ids_layout(t.chars, all_ids(t.chars), settings, t.box,
                                                ch.lookup()),
              t.expected)
        << t.name;
  }
}

TEST(LayoutTextTest, HugeCellsStayBounded) {
  CharMaker ch;
  // kMaxLayoutTextGrid caps both the row count and the column count, so a coordinate of 1e14
  // cannot expand into that many blanks.
  constexpr auto kMax = static_cast<std::size_t>(limits::kMaxLayoutTextGrid);
  // A box 7.25 wide has one column, so each blank row is a single space and a line feed.
  const std::string blank_row = " \n";
  std::string many_blank_rows;
  // Exactly kMax blank rows precede "a": the rows are cut off at the cap, not at the character's
  // position.
  for (std::size_t i = 0; i < kMax; ++i) many_blank_rows += blank_row;
  // adjust is nullptr here, which is harmless because the loop below never calls it and passes
  // default settings instead.
  const std::vector<LayoutCase> cases = {
      {"one character far down a tall cell", nullptr, {0, 0, 7.25, 1e15}, ch.run("a", 0, 1e14),
       many_blank_rows + "a"},
      {"one character far along a wide cell", nullptr, {0, 0, 1e15, 13}, ch.run("a", 1e14, 0),
       spaces(kMax) + "a"},
      // The second line is beyond the grid already: only its separating line feed is left.
      {"a second line even further down", nullptr, {0, 0, 7.25, 1e15},
       concat({ch.run("a", 0, 1e13), ch.run("b", 0, 1e14)}), many_blank_rows + "a\nb"},
      {"a second word even further along", nullptr, {0, 0, 1e15, 13},
       concat({ch.run("a", 1e13, 0), ch.run("b", 1e14, 0)}), spaces(kMax) + "a b"},
      {"a box of infinite width", nullptr, {0, 0, kInf, 13}, ch.run("a", 0, 0),
       "a" + spaces(kMax - 1)},
      {"a box of NaN size", nullptr, {0, 0, kNaN, kNaN}, ch.run("a", 0, 0), "a"},
  };
  for (const LayoutCase& t : cases) {
    const std::string got = extract_text_from_char_ids_layout(t.chars, all_ids(t.chars), {},
                                                              t.box, ch.lookup());
    // Comparing the sizes first and then using EXPECT_TRUE on equality keeps a failure from
    // printing strings with millions of characters. Only the case name is reported.
    EXPECT_EQ(got.size(), t.expected.size()) << t.name;
    EXPECT_TRUE(got == t.expected) << t.name;
  }
}

}  // namespace
}  // namespace veltrin::table
