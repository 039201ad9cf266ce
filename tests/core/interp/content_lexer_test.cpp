/*
 * Checks the segmented content lexer and its cursor against fixed expectations, with each input
 * split into segments at the given cut offsets. lex_all pulls tokens until end or error and joins
 * them as "pos:description". check runs a table of such cases and prints the input bytes when one
 * fails. The tables cover numbers, names, literal and hex strings, delimiters, comments, and words
 * that meet a segment boundary. The last test moves a SegmentedCursor by hand across segment
 * edges.
 */
#include "core/interp/content_lexer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content_support.hpp"

namespace veltrin {
namespace {

using namespace std::string_literals;
using testing::split;

// Every token of the content as "pos:description", joined by " | "; an error ends the list.
std::string lex_all(const std::string& content, const std::vector<std::size_t>& cuts = {}) {
  // split turns the cut offsets into separate segments, which the lexer reads as one stream.
  SegmentedContentLexer lexer(split(content, cuts));
  std::string out;
  // The guard stops after 100 tokens, so a lexer that never reports end still returns, with "(no
  // end)" appended.
  for (int guard = 0; guard < 100; ++guard) {
    auto t = lexer.next_token();
    // The separator is added before the result is checked, so the end case must strip it again.
    if (!out.empty()) out += " | ";
    if (!t) {
      // A failed result ends the list with the offset reported by last_error_start and the error
      // message.
      return out + "ERR@" + std::to_string(lexer.last_error_start()) + ":" + t.error().message();
    }
    // An empty but successful result means end of input; for "5" the buffer is "0:5 | " here, and
    // dropping three characters leaves "0:5".
    if (!*t) return out.empty() ? out : out.substr(0, out.size() - 3);
    out += std::to_string((*t)->pos) + ":" + testing::describe((*t)->token);
  }
  return out + "(no end)";
}

// One table row: the content, the offsets where it is cut into segments, and the expected joined
// token list.
struct LexCase {
  std::string content;
  std::vector<std::size_t> cuts;
  std::string tokens;
};

void check(const std::vector<LexCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(lex_all(c.content, c.cuts), c.tokens)
        << "content: " << testing::show_bytes(as_bytes(c.content));
  }
}

// Numbers have no exponent and stop at a second point, so "1.2.3" gives 1.2 then .3 at offset 3,
// and "1e5" gives 1 then the word "e5". A lone sign or point followed by neither digit nor point
// is a word, while "-." fails as a number.
TEST(SegmentedContentLexer, Numbers) {
  check({
      {"1.2.3", {}, "0:r1.2 | 3:r0.3"},
      {"5. .5 -.5 +5 -0.0 007", {}, "0:r5 | 3:r0.5 | 6:r-0.5 | 10:5 | 13:r-0 | 18:7"},
      {"1e5 12abc 1-2", {},
       "0:1 | 1:kw:Unknown([101, 53]) | 4:12 | 6:kw:Unknown([97, 98, 99]) | 10:1 | 11:-2"},
      {"+ +x", {}, "0:kw:Unknown([43]) | 2:kw:Unknown([43, 120])"},
      {"-.", {}, "ERR@0:invalid token at position 0: invalid number"},
      {"  +.x", {}, "ERR@2:invalid token at position 2: invalid number"},
      {". .x", {}, "0:kw:Unknown([46]) | 2:kw:Unknown([46, 120])"},
      // The integer part saturates.
      {"9223372036854775807 99999999999999999999 -99999999999999999999", {},
       "0:9223372036854775807 | 20:9223372036854775807 | 41:-9223372036854775807"},
      // Digits continue across segments.
      {"12 3.5", {1, 4}, "0:12 | 3:r3.5"},
  });
}

// Fraction digits are accumulated while the value still fits a signed 64-bit integer;
// 1234567890123456789 fits, and one more digit would overflow, so digits from the twentieth on are
// skipped.
TEST(SegmentedContentLexer, LongFractionsKeepEveryDigitThatFits) {
  auto real_of = [](const std::string& text) {
    SegmentedContentLexer lexer(split(text, {}));
    auto t = lexer.next_token();
    EXPECT_TRUE(t && *t && (*t)->token.real_if()) << text;
    return t && *t && (*t)->token.real_if() ? *(*t)->token.real_if() : std::nan("");
  };
  // 19 digits fit the accumulator; the rest are read and ignored.
  EXPECT_EQ(real_of("0.1234567890123456789012345"),
            static_cast<double>(1234567890123456789LL) / 1e19);
  EXPECT_EQ(real_of("0.9223372036854775807"), static_cast<double>(9223372036854775807LL) / 1e19);
  // Leading zeros fit whatever their number, so small values stay exact in their digits.
  double scale = 1.0;
  // The expected scale is built by repeated multiplication, the same steps the oracle's number()
  // uses, so the two values round alike.
  for (int k = 0; k < 30; ++k) scale *= 10.0;
  EXPECT_EQ(real_of(".000000000000000000000000000005"), 5.0 / scale);
  EXPECT_EQ(real_of("1.0000000000000000000000001"), 1.0);
  // After 400 zeros the trailing 1 has no visible effect on the double, leaving exactly -3.
  EXPECT_EQ(real_of("-3." + std::string(400, '0') + "1"), -3.0);
}

// In names, "#" with two hex digits yields one byte ("#42" is "B"). Otherwise the "#" is dropped
// and the rest kept. Bytes that are not valid UTF-8 become U+FFFD. In literal strings, up to three
// octal digits form a byte masked to eight bits ("\777" gives 0xff), and backslash before a line
// end removes both. In hex strings whitespace is skipped and an odd digit count is padded with 0
// ("ABC" gives ab c0). A non-hex byte ends the string and is left for the next token.
TEST(SegmentedContentLexer, NamesStringsAndDelimiters) {
  check({
      {"/A#42 /A#4 /A#zz / /", {}, "0:/AB | 6:/A4 | 11:/Azz | 17:/ | 19:/"},
      {"/caf\xC3\xA9 /caf\xE9 /a#e9", {}, "0:/caf\u00E9 | 7:/caf\uFFFD | 13:/a\uFFFD"},
      {"/Na", {3}, "0:/Na"},
      {"/Na me", {2}, "0:/Na | 4:kw:Unknown([109, 101])"},
      {"/A#4", {3}, "0:/A4"},
      {"/A#42", {3}, "0:/AB"},
      {"(a\\(b\\)c\\\\d\\101\\12x)", {}, "0:(a(b)c\\x5cdA\\x0ax)"},
      {"(a(b)c) (a\\qb) (\\777) (x\\\r\ny\\\nz) (\r\n)", {},
       "0:(a(b)c) | 8:(aqb) | 15:(\\xff) | 22:(xyz) | 33:(\\x0d\\x0a)"},
      {"(a\\", {}, "ERR@0:unexpected end of input"},
      {"(ab", {}, "ERR@0:unexpected end of input"},
      {"(a\\1", {3}, "ERR@0:unexpected end of input"},
      {"(a\\101b)", {3}, "0:(aAb)"},
      {"(a\\\r\nb)", {3, 4}, "0:(ab)"},
      {"<48 65 6C6C 6F> <ABC> <>", {}, "0:(Hello) | 16:(\\xab\\xc0) | 22:()"},
      {"<4G>", {}, "0:(@) | 2:kw:G | 3:kw:Unknown([62])"},
      {"<48", {}, "ERR@0:unexpected end of input"},
      {"<", {}, "ERR@0:unexpected end of input"},
      {"<4 8>", {2}, "0:(H)"},
      {"<< >> > ] [ { }", {},
       "0:kw:DictStart | 3:kw:DictEnd | 6:kw:Unknown([62]) | 8:kw:ArrayEnd | 10:kw:ArrayStart | "
       "12:kw:BraceOpen | 14:kw:BraceClose"},
      {"<<", {1}, "0:kw:DictStart"},
      {"% comment\r\n5 %x", {}, "11:5"},
      {"%a\n%b", {}, ""},
      {"true false True null", {},
       "0:true | 5:false | 11:kw:Unknown([84, 114, 117, 101]) | 16:kw:Null"},
  });
}

// A word that ends exactly at a segment boundary, before a digit, sign or point, stops there only
// when it is a boolean or a known keyword. "d" before 0 or 1 joins them, so "d|0" is D0 but "d|2"
// is D then 2. Any other word continues into the next segment.
TEST(SegmentedContentLexer, WordsAtSegmentBoundaries) {
  check({
      {"Tf1 0 0 1", {2}, "0:kw:Tf | 2:1 | 4:0 | 6:0 | 8:1"},
      {"d0", {1}, "0:kw:D0"},
      {"d1", {1}, "0:kw:D1"},
      {"d2", {1}, "0:kw:D | 1:2"},
      {"d.5", {1}, "0:kw:D | 1:r0.5"},
      {"Tfq", {2}, "0:kw:Unknown([84, 102, 113])"},
      {"Tf", {1}, "0:kw:Tf"},
      {"Tf 1", {2}, "0:kw:Tf | 3:1"},
      {"true1", {4}, "0:true | 4:1"},
      {"false-1", {5}, "0:false | 5:-1"},
      {"ab1", {2}, "0:kw:Unknown([97, 98, 49])"},
      {"BT-1", {2}, "0:kw:BT | 2:-1"},
      {"Qq", {1}, "0:kw:Unknown([81, 113])"},
      // Once a word crosses a boundary it runs to a delimiter, whatever follows.
      {"Tfq1", {2, 3}, "0:kw:Unknown([84, 102, 113, 49])"},
      // Empty segments count for nothing.
      {"Tfq", {2, 2, 2}, "0:kw:Unknown([84, 102, 113])"},
      {"d0", {0, 1, 1, 2}, "0:kw:D0"},
  });
}

// Cuts at 0, 2, 2 and 5 leave the segments "ab", "cde" and "f". Offset 4 therefore falls in
// segment 1 with one byte left there.
TEST(SegmentedCursor, ReadsAcrossSegmentsInPlace) {
  SegmentedCursor cursor(split("abcdef", {0, 2, 2, 5}));
  EXPECT_EQ(cursor.segment_count(), 3u);  // the empty ones are left out
  EXPECT_EQ(cursor.total_len(), 6u);
  EXPECT_EQ(cursor.peek_at(4), std::optional<std::uint8_t>('e'));
  EXPECT_FALSE(cursor.peek_at(6));
  EXPECT_TRUE(cursor.match_bytes(as_bytes("abcdef")));
  EXPECT_FALSE(cursor.match_bytes(as_bytes("abcdefg")));
  cursor.set_pos(4);
  EXPECT_EQ(cursor.seg_index(), 1u);
  EXPECT_EQ(cursor.current_slice().size(), 1u);
  EXPECT_EQ(cursor.advance_one(), std::optional<std::uint8_t>('e'));
  EXPECT_EQ(cursor.tell(), 5u);
  EXPECT_EQ(cursor.seg_index(), 2u);
  // Advancing or setting a position past the end clamps at the total length of 6.
  cursor.advance(10);
  EXPECT_TRUE(cursor.at_end());
  EXPECT_EQ(cursor.tell(), 6u);
  EXPECT_FALSE(cursor.advance_one());
  cursor.set_pos(99);
  EXPECT_TRUE(cursor.at_end());
  // A range may span segments; here it takes "b" from the first and "cde" from the second.
  EXPECT_EQ(std::string(as_chars(cursor.range(1, 5).view())), "bcde");
  // A range inside one segment shares its bytes.
  SegmentedCursor one(split("abcdef", {}));
  EXPECT_TRUE(one.range(1, 3).shares_owner_with(one.segment(0)));
}

}  // namespace
}  // namespace veltrin
