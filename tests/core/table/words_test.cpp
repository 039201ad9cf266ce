// Words from characters: gaps, blanks, split characters, ligatures, the four directions, the
// script classes and display order of word text, and the fixed order of orientation groups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "char_builders.hpp"
#include "core/layout/table/text_dir.hpp"
#include "core/layout/table/word_text.hpp"
#include "core/layout/table/words.hpp"

namespace veltrin::table {
namespace {

using testing::CharMaker;
using testing::concat;

// A NaN coordinate makes every comparison it enters false, which the NaN cases below rely on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using testing::kAlef;
using testing::kBet;

// Reduces words to their text so the cases compare strings only.
std::vector<std::string> texts(const std::vector<WordObj>& words) {
  std::vector<std::string> out;
  for (const WordObj& w : words) out.push_back(w.text);
  return out;
}

// adjust edits default TextSettings before extraction, and none leaves them unchanged.
struct WordCase {
  const char* name;
  std::function<void(TextSettings&)> adjust;
  std::vector<CharObj> chars;
  std::vector<std::string> expected;
};

TEST(WordsTest, CutsLinesIntoWords) {
  CharMaker ch;
  // Each maker builds a 5 wide, 10 tall character. a(0) ends at 5, so b(7) leaves a gap of 2 and
  // b(8.5) a gap of 3.5 against the default tolerance of 3.
  const auto a = [&](double x0, double top = 0) { return ch("a", x0, top, x0 + 5, top + 10); };
  const auto b = [&](double x0, double top = 0) { return ch("b", x0, top, x0 + 5, top + 10); };
  const auto none = [](TextSettings&) {};
  // The two ratio cases bound the ratio-based tolerance. A gap of 4.5 (b at 9.5) is accepted. A
  // gap of 6 (b at 11) is refused even with a fixed tolerance of 100, so a set ratio replaces the
  // fixed tolerance rather than adding to it.
  const std::vector<WordCase> cases = {
      {"no characters", none, {}, {}},
      {"a gap of 2 is within the x tolerance", none, {a(0), b(7)}, {"ab"}},
      {"a gap of 3.5 is not", none, {a(0), b(8.5)}, {"a", "b"}},
      {"an overlap is allowed", none, {a(0), b(4)}, {"ab"}},
      {"characters are sorted along the line", none, {a(0), b(-1)}, {"ba"}},
      {"with text flow a step back starts a word", [](TextSettings& s) { s.use_text_flow = true; },
       {a(0), b(-1)}, {"a", "b"}},
      {"tops 3 apart share a line", none, {a(0, 0), b(5, 3)}, {"ab"}},
      {"tops 3.5 apart do not", none, {a(0, 0), b(5, 3.5)}, {"a", "b"}},
      {"a ratio sets the gap tolerance from the previous size",
       [](TextSettings& s) { s.x_tolerance_ratio = 0.5; }, {a(0), b(9.5)}, {"ab"}},
      {"a ratio overrides a larger fixed tolerance",
       [](TextSettings& s) {
         // The fixed tolerance is set far above the gap so that only a replacing ratio can explain
         // the split.
         s.x_tolerance = 100;
         s.x_tolerance_ratio = 0.5;
       },
       {a(0), b(11)}, {"a", "b"}},
      // The gap test would accept 5 units across the line, but the lines are clustered with the
      // fixed tolerance of 3 first.
      {"line clustering ignores the ratios", [](TextSettings& s) { s.y_tolerance_ratio = 1.0; },
       {a(0, 0), b(5, 5)}, {"a", "b"}},
      {"a space splits and joins no word", none, {a(0), ch(" ", 5, 0, 7, 10), b(7)}, {"a", "b"}},
      {"a kept space joins the word", [](TextSettings& s) { s.keep_blank_chars = true; },
       {a(0), ch(" ", 5, 0, 7, 10), b(7)}, {"a b"}},
      {"a no-break space is blank too", none, {a(0), ch("\xC2\xA0", 5, 0, 7, 10), b(7)},
       {"a", "b"}},
      {"an empty text is blank", none, {a(0), ch("", 5, 0, 5, 10), b(5)}, {"a", "b"}},
      {"a kept empty text is a word of its own",
       [](TextSettings& s) { s.keep_blank_chars = true; }, {a(0), ch("", 5, 0, 5, 10), b(5)},
       {"a", "", "b"}},
      {"split characters stand alone", [](TextSettings& s) { s.split_at_punctuation = ",."; },
       {a(0), ch(",", 5, 0, 7, 10), b(7)}, {"a", ",", "b"}},
      {"no split characters split nothing", none, {a(0), ch(",", 5, 0, 7, 10), b(7)}, {"a,b"}},
      {"a ligature is expanded", none, {ch("\xEF\xAC\x81", 0, 0, 5, 10)}, {"fi"}},
      {"unless expansion is off", [](TextSettings& s) { s.expand_ligatures = false; },
       {ch("\xEF\xAC\x81", 0, 0, 5, 10)}, {"\xEF\xAC\x81"}},
      {"a ligature inside a longer text is kept", none, {ch("x\xEF\xAC\x81", 0, 0, 5, 10)},
       {"x\xEF\xAC\x81"}},
      {"both long-s ligatures become st", none,
       {ch("\xEF\xAC\x85", 0, 0, 5, 10), ch("\xEF\xAC\x86", 5, 0, 10, 10)}, {"stst"}},
      {"a Hebrew word is shown in display order", none,
       {ch(kAlef, 0, 0, 5, 10), ch(kBet, 5, 0, 10, 10)}, {kBet + kAlef}},
      {"not when lines run bottom to top", [](TextSettings& s) { s.line_dir = TextDir::Btt; },
       {ch(kAlef, 0, 0, 5, 10), ch(kBet, 5, 0, 10, 10)}, {kAlef + kBet}},
      // Words run right to left: "b" ends further right, so it comes first.
      {"horizontal_ltr clear reads right to left",
       [](TextSettings& s) { s.horizontal_ltr = false; }, {a(0), b(5)}, {"ba"}},
      {"and shows no display order",
       [](TextSettings& s) { s.horizontal_ltr = false; },
       {ch(kBet, 0, 0, 5, 10), ch(kAlef, 5, 0, 10, 10)}, {kAlef + kBet}},
      // Without sorting the NaN x0 makes both x comparisons false: "b" joins "a".
      {"a NaN x0 never starts a word by itself", [](TextSettings& s) { s.use_text_flow = true; },
       {a(0), ch("b", kNaN, 0, 40, 10)}, {"ab"}},
      {"but the top comparison still can", [](TextSettings& s) { s.use_text_flow = true; },
       {a(0), ch("b", kNaN, 10, 40, 20)}, {"a", "b"}},
  };
  // Every case starts from default TextSettings, so adjustments never leak between cases.
  for (const WordCase& t : cases) {
    TextSettings settings;
    t.adjust(settings);
    EXPECT_EQ(texts(extract_words(t.chars, settings, ch.lookup())), t.expected) << t.name;
  }
}

// The expected word takes the minimum x0 (0) and top (0) and the maximum x1 (11) and bottom (12).
// Its width is 11 - 0 and its height 12 - 0, and its doctop is the first character's 1000.
TEST(WordsTest, MergedWordFields) {
  CharMaker ch;
  // "b" reaches lower and further right; doctop keeps the first character's page offset.
  const std::vector<CharObj> chars = {ch("a", 0, 2, 5, 10, true, 10, 1000),
                                      ch("b", 5, 0, 11, 12, true, 10, 1000)};
  const std::vector<WordObj> words = extract_words(chars, {}, ch.lookup());
  ASSERT_EQ(words.size(), 1u);
  const WordObj expected{"ab", 0, 11, 0, 12, 1000, 11, 12, true, TextDir::Ltr};
  EXPECT_EQ(words[0], expected);

  // A coordinate that is NaN everywhere keeps its starting infinity; other NaNs are ignored.
  const CharObj nan_x0 = ch("c", kNaN, 0, 5, 10);
  const CharObj nan_x0_b = ch("d", kNaN, 1, 6, 9);
  const std::vector<const CharObj*> refs = {&nan_x0, &nan_x0_b};
  EXPECT_EQ(bbox_from_chars(refs),
            (BBox{std::numeric_limits<double>::infinity(), 0, 6, 10}));
}

TEST(WordsTest, RotatedText) {
  CharMaker ch;
  // The false argument makes the character non-upright, so the rotated directions apply.
  const auto rot = [&](const char* t, double x0, double top) {
    return ch(t, x0, top, x0 + 10, top + 10, false);
  };
  {
    // Default: lines clustered by x0, characters top to bottom.
    const std::vector<CharObj> chars = {rot("b", 0, 10), rot("a", 0, 0), rot("c", 2, 20),
                                        rot("z", 40, 0)};
    const std::vector<WordObj> words = extract_words(chars, {}, ch.lookup());
    EXPECT_EQ(texts(words), (std::vector<std::string>{"abc", "z"}));
    EXPECT_EQ(words[0].direction, TextDir::Ttb);
    EXPECT_FALSE(words[0].upright);
  }
  {
    // vertical_ttb clear: bottom to top, "a" below "b" reads first. The order key is
    // top + height, not bottom: once "b" claims a height of 30 it sorts first, and "a" below it
    // then steps back against the direction.
    TextSettings s;
    s.vertical_ttb = false;
    const std::vector<WordObj> words =
        extract_words(std::vector<CharObj>{rot("a", 0, 10), rot("b", 0, 0)}, s, ch.lookup());
    EXPECT_EQ(texts(words), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(words[0].direction, TextDir::Btt);
    CharObj tall_b = rot("b", 0, 0);
    // The sort keys are -(0 + 30) = -30 for b and -(10 + 10) = -20 for a, so b now sorts first.
    tall_b.height = 30;
    EXPECT_EQ(texts(extract_words(std::vector<CharObj>{rot("a", 0, 10), tall_b}, s, ch.lookup())),
              (std::vector<std::string>{"b", "a"}));
  }
  {
    // Text flow cuts rotated text along char_dir (left to right), but the word's direction
    // still follows its orientation.
    TextSettings s;
    s.use_text_flow = true;
    const std::vector<WordObj> words =
        extract_words(std::vector<CharObj>{rot("a", 0, 0), rot("b", 5, 0)}, s, ch.lookup());
    EXPECT_EQ(texts(words), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(words[0].direction, TextDir::Ttb);
  }
}

// "w" (top 0) precedes "uv" (top 50) in the upright group, then the rotated lines follow by x0,
// "rs" at 100 before "q" at 200.
TEST(WordsTest, UprightWordsComeBeforeRotatedOnes) {
  CharMaker ch;
  // Rotated characters first in the input; words of the upright group still lead.
  const std::vector<CharObj> chars = {
      ch("r", 100, 0, 110, 8, false), ch("s", 100, 8, 110, 16, false),
      ch("u", 0, 50, 5, 60),          ch("v", 5, 50, 10, 60),
      ch("w", 0, 0, 5, 10),           ch("q", 200, 0, 210, 8, false),
  };
  const std::vector<WordObj> expected = {
      {"w", 0, 5, 0, 10, 0, 5, 10, true, TextDir::Ltr},
      {"uv", 0, 10, 50, 60, 50, 10, 10, true, TextDir::Ltr},
      {"rs", 100, 110, 0, 16, 0, 10, 16, false, TextDir::Ttb},
      {"q", 200, 210, 0, 8, 0, 10, 8, false, TextDir::Ttb},
  };
  EXPECT_EQ(extract_words(chars, {}, ch.lookup()), expected);

  // The word map takes pointers and must return the same words in the same order as extract_words.
  // Each word comes with pointers to the caller's own characters, so the pointer checks below
  // compare addresses within chars.
  std::vector<const CharObj*> refs;
  for (const CharObj& c : chars) refs.push_back(&c);
  const std::vector<WordChars> map = extract_word_map(refs, {}, ch.lookup());
  ASSERT_EQ(map.size(), expected.size());
  for (std::size_t i = 0; i < map.size(); ++i) EXPECT_EQ(map[i].word, expected[i]) << i;
  EXPECT_EQ(map[2].chars, (std::vector<const CharObj*>{&chars[0], &chars[1]}));
  EXPECT_EQ(map[1].chars, (std::vector<const CharObj*>{&chars[2], &chars[3]}));
}

struct GapCase {
  TextDir dir;
  CharObj prev;
  CharObj curr;
  bool expected;
};

// Builds an upright CharObj from its corners, with doctop equal to top and width and height taken
// from the corners.
CharObj box(double x0, double top, double x1, double bottom) {
  return {StrKey{1}, x0, x1, top, bottom, top, x1 - x0, bottom - top, 10, true};
}

// Both tolerances are 3 and p spans 10 to 20 on both axes. For Ltr, x0 23 leaves a gap of 3 and
// stays, while 23.5 splits. x0 9 lies left of p's x0 10 and splits as a step back even though the
// boxes overlap. A top of 13.5 is 3.5 off the line. Rtl, Ttb and Btt mirror these against x1, top
// and bottom. The NaN case splits nothing because every comparison is false.
TEST(WordsTest, GapTestByDirection) {
  const CharObj p = box(10, 10, 20, 20);
  const std::vector<GapCase> cases = {
      {TextDir::Ltr, p, box(23, 10, 30, 20), false},
      {TextDir::Ltr, p, box(23.5, 10, 30, 20), true},
      {TextDir::Ltr, p, box(9, 10, 30, 20), true},  // steps back while overlapping
      {TextDir::Ltr, p, box(15, 13.5, 30, 23), true},
      {TextDir::Rtl, p, box(0, 10, 7, 20), false},
      {TextDir::Rtl, p, box(0, 10, 6.5, 20), true},
      {TextDir::Rtl, p, box(12, 10, 21, 20), true},
      {TextDir::Ttb, p, box(10, 23, 20, 30), false},
      {TextDir::Ttb, p, box(10, 23.5, 20, 30), true},
      {TextDir::Ttb, p, box(10, 9, 20, 30), true},
      {TextDir::Ttb, p, box(13.5, 15, 20, 30), true},
      {TextDir::Btt, p, box(10, 0, 20, 7), false},
      {TextDir::Btt, p, box(10, 0, 20, 6.5), true},
      {TextDir::Btt, p, box(10, 0, 20, 21), true},
      {TextDir::Btt, p, box(13.5, 0, 20, 10), true},
      {TextDir::Ltr, p, box(kNaN, 10, kNaN, 20), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GapCase& t = cases[i];
    EXPECT_EQ(char_begins_new_word(t.prev, t.curr, t.dir, 3, 3), t.expected) << "case " << i;
  }
}

// The defaults are Ltr for upright characters, Ttb for rotated characters and Ltr for rotated
// lines. Clearing horizontal_ltr turns upright characters to Rtl, and clearing vertical_ttb turns
// the rotated Ttb into Btt.
TEST(WordsTest, DirectionsAndKeys) {
  TextSettings s;
  EXPECT_EQ(get_char_dir(true, s), TextDir::Ltr);
  EXPECT_EQ(get_char_dir(false, s), TextDir::Ttb);
  EXPECT_EQ(get_line_dir(false, s), TextDir::Ltr);
  s.char_dir_rotated = TextDir::Btt;
  s.line_dir_rotated = TextDir::Rtl;
  EXPECT_EQ(get_char_dir(false, s), TextDir::Btt);
  EXPECT_EQ(get_line_dir(false, s), TextDir::Rtl);
  s.horizontal_ltr = false;
  s.vertical_ttb = false;
  s.char_dir_rotated = TextDir::Ttb;
  EXPECT_EQ(get_char_dir(true, s), TextDir::Rtl);
  EXPECT_EQ(get_char_dir(false, s), TextDir::Btt);

  // box(1, 2, 3, 4) has x0 1, top 2, x1 3 and bottom 4. Reversed directions negate the far edge
  // (Btt gives -4, Rtl gives -3), so an ascending sort follows the reading direction.
  const CharObj c = box(1, 2, 3, 4);
  EXPECT_EQ(get_line_cluster_key(TextDir::Ttb, c), 2);
  EXPECT_EQ(get_line_cluster_key(TextDir::Btt, c), -4);
  EXPECT_EQ(get_line_cluster_key(TextDir::Ltr, c), 1);
  EXPECT_EQ(get_line_cluster_key(TextDir::Rtl, c), -3);
  EXPECT_EQ(get_char_sort_key(TextDir::Btt, c), (std::pair<double, double>{-4, -2}));
  EXPECT_EQ(get_char_sort_key(TextDir::Rtl, c), (std::pair<double, double>{-3, -1}));
}

// A word with an RTL-script character is Rtl even when Latin follows it. Digits and punctuation
// alone are Neutral, and so is the empty string.
TEST(WordTextTest, ScriptClassesAndLigatures) {
  EXPECT_TRUE(contains_rtl_script("abc " + kAlef));
  EXPECT_TRUE(contains_rtl_script("\xF0\x9E\xB8\x80"));  // U+1EE00
  EXPECT_FALSE(contains_rtl_script("\xDF\xBF"));          // U+07FF, NKo: not in the table
  EXPECT_EQ(word_bidi_class(kAlef + "x"), WordBidiClass::Rtl);
  EXPECT_EQ(word_bidi_class("x1"), WordBidiClass::Ltr);
  EXPECT_EQ(word_bidi_class("\xCE\xB1"), WordBidiClass::Ltr);  // Greek alpha
  EXPECT_EQ(word_bidi_class("12,-"), WordBidiClass::Neutral);
  EXPECT_EQ(word_bidi_class(""), WordBidiClass::Neutral);

  // Only the whole text of a single known ligature is expanded. The seventh byte string and a
  // plain "fi" come back unchanged, and with expansion off every input is returned as given.
  const std::vector<std::pair<std::string, std::string>> ligatures = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"},  {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}, {"\xEF\xAC\x85", "st"},
      {"\xEF\xAC\x86", "st"}, {"\xEF\xAC\x87", "\xEF\xAC\x87"}, {"fi", "fi"},
  };
  for (const auto& [in, out] : ligatures) {
    EXPECT_EQ(expand_ligature(in, true), out) << in;
    EXPECT_EQ(expand_ligature(in, false), in) << in;
  }
}

}  // namespace
}  // namespace veltrin::table
