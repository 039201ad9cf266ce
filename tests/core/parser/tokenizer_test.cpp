/*
 * Runs PSBaseParser over tables of inputs and compares the described token lists. The tables fix
 * string escapes, hex and name decoding, keyword and number boundaries, whitespace and comments,
 * the exact bits of parsed reals, token offsets, where the position stands after each error kind,
 * and how owned, borrowed and shared inputs behave. scan() joins tokens with " | "; an error ends
 * the list with "ERR:" and a clean end adds nothing.
 */
#include "core/parser/tokenizer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "describe.hpp"

namespace veltrin {
namespace {

using namespace std::string_literals;
using testing::describe;

ByteView bytes_of(const std::string& s) { return as_bytes(s); }

// Every token of the input, described and joined by " | "; an error ends the list as "ERR:...".
std::string scan(const std::string& input) {
  auto p = PSBaseParser::from_bytes(bytes_of(input));
  std::string out;
  for (int guard = 0; guard < 1000; ++guard) {
    auto t = p.next_token();
    if (!t) return out + (out.empty() ? "" : " | ") + "ERR:" + t.error().message();
    // An empty token is the clean end, so empty or whitespace-only input gives an empty string.
    if (!*t) return out;
    if (!out.empty()) out += " | ";
    out += describe((*t)->token);
  }
  return out + " | (no end)";
}

struct ScanCase {
  std::string input;
  std::string tokens;
};

void check_table(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    // The input goes through show_bytes so that control and high bytes in a failing case print
    // legibly.
    EXPECT_EQ(scan(c.input), c.tokens) << "input: " << testing::show_bytes(bytes_of(c.input));
  }
}

TEST(Tokenizer, LiteralStrings) {
  check_table({
      {"(a(b)c)", "(a(b)c)"},
      {"(a\\)b)", "(a)b)"},
      {"(a\\(b)", "(a(b)"},
      {"(\\101\\1010)", "(AA0)"},
      {"(\\777)", "(\\xff)"},
      {"(\\400)", "(\\x00)"},
      {"(\\0053)", "(\\x053)"},
      {"(\\18)", "(\\x018)"},
      {"(\\7)", "(\\x07)"},
      {"(a\\qb)", "(aqb)"},
      {"(\\n\\r\\t\\b\\f\\\\)", "(\\x0a\\x0d\\x09\\x08\\x0c\\x5c)"},
      {"(a\\\nb)", "(ab)"},
      {"(a\\\r\nb)", "(ab)"},
      {"(a\\\rb)", "(ab)"},
      {"(a\\\r\rb)", "(a\\x0db)"},
      {"(a\r\nb)", "(a\\x0d\\x0ab)"},
      {"(a\rb\nc)", "(a\\x0db\\x0ac)"},
      {"()", "()"},
      {"(()) x", "(()) | kw:Unknown([120])"},
      {"(\xe9\x00)"s, "(\\xe9\\x00)"},
      {"(a)(b)", "(a) | (b)"},
  });
}

TEST(Tokenizer, HexStrings) {
  // Whitespace, NUL included, is skipped, and an odd last digit is padded with 0, so ABC gives ab
  // c0. A non-hex byte ends the string early, even inside a 16-byte run where a pending e becomes
  // e0. What follows, up to the stray >, is then tokenized afresh.
  check_table({
      {"<48 65 6C6C 6F>", "(Hello)"},
      {"<ABC>", "(\\xab\\xc0)"},
      {"<abc>", "(\\xab\\xc0)"},
      {"<12G>", "(\\x12) | kw:G | kw:Unknown([62])"},
      {"<12/A>", "(\\x12) | /A | kw:Unknown([62])"},
      {"<>", "()"},
      {"<\x00" "4\f1\t\r\n>"s, "(A)"},
      {"<41>42", "(A) | 42"},
      // Runs long enough for the 16-byte path: plain, with whitespace, with a pending nibble
      // carried from one run into the next, and with a stray byte inside a run.
      {"<00112233445566778899aabbccddeeff>",
       "(\\x00\\x11\"3DUfw\\x88\\x99\\xaa\\xbb\\xcc\\xdd\\xee\\xff)"},
      {"<0 1 2 3 4 5 6 7 8 9 a b c d e f 41>", "(\\x01#Eg\\x89\\xab\\xcd\\xefA)"},
      {"< 0123456789abcdef0123456789abcdef>",
       "(\\x01#Eg\\x89\\xab\\xcd\\xef\\x01#Eg\\x89\\xab\\xcd\\xef)"},
      {"<0123456789abcdef0123456789abcdeX>",
       "(\\x01#Eg\\x89\\xab\\xcd\\xef\\x01#Eg\\x89\\xab\\xcd\\xe0) | kw:Unknown([88]) | "
       "kw:Unknown([62])"},
      {"<0123456789abcdef01234567>89abcdef",
       "(\\x01#Eg\\x89\\xab\\xcd\\xef\\x01#Eg) | 89 | kw:Unknown([97, 98, 99, 100, 101, 102])"},
  });
}

TEST(Tokenizer, Names) {
  // A # followed by two hex digits decodes to one byte; otherwise the # alone is dropped, as in
  // /A#4 and /A#zz. Raw bytes and #-escapes are read as Latin-1 and stored as UTF-8. A lone slash
  // is the empty name, and /1.5 stays a name.
  check_table({
      {"/A#42", "/AB"},
      {"/A#4", "/A4"},
      {"/A#zz", "/Azz"},
      {"/A#4/", "/A4 | /"},
      {"/#41#6a", "/Aj"},
      {"/A##41", "/AA"},
      {"/A#20B", "/A B"},
      {"/ ", "/"},
      {"/", "/"},
      {"/a/b", "/a | /b"},
      {"/caf\xe9", "/caf\xc3\xa9"},
      {"/A#e9", "/A\xc3\xa9"},
      {"/Type/Page", "/Type | /Page"},
      {"/a(b)", "/a | (b)"},
      {"/1.5", "/1.5"},
  });
}

TEST(Tokenizer, DelimitersKeywordsAndBooleans) {
  // Delimiters split tokens without whitespace, as in []{} and 12cm. true and false are booleans
  // only in that exact case, while null is a keyword token. An unmatched ) or > is an Unknown
  // keyword, and 1e5 splits into 1 and an Unknown keyword, so exponents are not read as numbers.
  check_table({
      {"<< >>", "kw:DictStart | kw:DictEnd"},
      {"<<>>", "kw:DictStart | kw:DictEnd"},
      {">", "kw:Unknown([62])"},
      {") 5", "kw:Unknown([41]) | 5"},
      {"[]{}", "kw:ArrayStart | kw:ArrayEnd | kw:BraceOpen | kw:BraceClose"},
      {"true false null", "true | false | kw:Null"},
      {"True TRUE", "kw:Unknown([84, 114, 117, 101]) | kw:Unknown([84, 82, 85, 69])"},
      {"truex", "kw:Unknown([116, 114, 117, 101, 120])"},
      {"q Q cm f* B* T* ' \"", "kw:Qq | kw:Q | kw:Cm | kw:FStar | kw:BStar | kw:TStar | kw:Quote | "
                               "kw:DoubleQuote"},
      {"obj endobj R stream", "kw:Obj | kw:EndObj | kw:R | kw:Stream"},
      {"abc(x)", "kw:Unknown([97, 98, 99]) | (x)"},
      {"\x80\xff", "kw:Unknown([128, 255])"},
      {"12cm", "12 | kw:Cm"},
      {"1e5", "1 | kw:Unknown([101, 53])"},
  });
}

TEST(Tokenizer, NumbersAndSigns) {
  // A sign or dot with no digit gives an Unknown keyword. A second dot starts a new real, so 1.2.3
  // is 1.2 then .3, and a sign starts a new number. The integer -0 is 0, but -0.0 keeps its sign.
  // Leading zeros still allow the full int64 range, and an integer part too large for it becomes a
  // real, 1e+20 here.
  check_table({
      {"0 42 -7 +5", "0 | 42 | -7 | 5"},
      {"-0", "0"},
      {"+x", "kw:Unknown([43, 120])"},
      {"-", "kw:Unknown([45])"},
      {"+", "kw:Unknown([43])"},
      {". .x", "kw:Unknown([46]) | kw:Unknown([46, 120])"},
      {"-.5 .5 5. +.25", "r-0.5 | r0.5 | r5 | r0.25"},
      {"1.2.3", "r1.2 | r0.3"},
      {"1-2", "1 | -2"},
      {"3.0", "r3"},
      {"-0.0", "r-0"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775807", "-9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-09223372036854775808", "-9223372036854775808"},
      {"0009223372036854775807", "9223372036854775807"},
      {"99999999999999999999.5", "r1e+20"},
      {"5(a)", "5 | (a)"},
      {"5/a", "5 | /a"},
  });
}

TEST(Tokenizer, WhitespaceAndComments) {
  // NUL, form feed, tab, CR and LF all separate tokens. A comment runs to the next CR or LF and
  // hides any ( inside it.
  check_table({
      {"\x00\f1\t2\r\n3 "s, "1 | 2 | 3"},
      {"% hi\r\n5", "5"},
      {"%c", ""},
      {"1%x\n2", "1 | 2"},
      {"1%x\r2", "1 | 2"},
      {"1%x%y\n%z\n2", "1 | 2"},
      {"1% (not a string\n(s)", "1 | (s)"},
      {"", ""},
      {"  \n ", ""},
  });
}

// Reals are i + f/10^n with 10^n made by repeated multiplication, which differs in the last bit
// from a correctly rounded reading for some inputs; long fractions fall back to that reading.
TEST(Tokenizer, RealValuesBitForBit) {
  struct Case {
    std::string input;
    double value;
    bool differs_from_exact;
  };
  // With 400 integer digits the value overflows to infinity with its sign kept. After 399 zeros
  // past the point it underflows to 0, even when 23 further digits take the long-fraction path.
  const Case cases[] = {
      {"1.118", 0x1.1e353f7ced916p+0, true},
      {"1.128", 0x1.20c49ba5e354p+0, true},
      {"0.00000000000000000000001", 0x1.82db34012b252p-77, true},
      {"0.5", 0.5, false},
      {"-2.25", -2.25, false},
      // 25 fraction digits overflow the fraction: the nearest double of the decimal.
      {".1234567890123456789012345", 0.1234567890123456789012345, false},
      {"-.1234567890123456789012345", -0.1234567890123456789012345, false},
      {"0." + std::string(399, '0') + "1", 0.0, false},
      {"1" + std::string(400, '0') + ".5", std::numeric_limits<double>::infinity(), false},
      {"-1" + std::string(400, '0') + ".5", -std::numeric_limits<double>::infinity(), false},
      {"." + std::string(399, '0') + "12345678901234567890123", 0.0, false},
  };
  for (const auto& c : cases) {
    auto p = PSBaseParser::from_bytes(bytes_of(c.input));
    auto t = p.next_token();
    ASSERT_TRUE(t && *t) << c.input;
    const double* got = (*t)->token.real_if();
    ASSERT_NE(got, nullptr) << c.input;
    // Bit patterns are compared so that 0 and -0, and a difference in the last bit, both count as
    // mismatches.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(c.value))
        << c.input << " gave " << testing::show_real(*got);
    double exact = 0;
    // from_chars gives the correctly rounded reading, which the marked cases must differ from.
    std::from_chars(c.input.data(), c.input.data() + c.input.size(), exact);
    if (c.differs_from_exact) {
      EXPECT_NE(*got, exact) << c.input;
    }
    // Every input here is exactly one token, so the position ends at the input size.
    EXPECT_EQ(p.tell(), c.input.size());
  }
}

TEST(Tokenizer, TokenOffsets) {
  const std::string input = "  (a) /N <41> 12 -3.5 [ >> true foo %c\n<<";
  auto p = PSBaseParser::from_bytes(bytes_of(input));
  // Offsets count from the start of the data. The comment between foo and << is skipped, so << is
  // read at 39.
  const std::uint64_t expected[] = {2, 6, 9, 14, 17, 22, 24, 27, 32, 39};
  for (std::uint64_t want : expected) {
    auto t = p.next_token();
    ASSERT_TRUE(t && *t);
    EXPECT_EQ((*t)->pos, want);
    EXPECT_EQ(p.token_pos(), want);
  }
  EXPECT_EQ(p.tell(), input.size());
  auto end = p.next_token();
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);
}

// Each failure kind, with the position it leaves behind and what the next call reads.
TEST(Tokenizer, ErrorsAndPositionAfterThem) {
  struct Case {
    std::string input;
    std::string message;
    std::uint64_t pos_after;
    std::string next;  // the following call, described; "EOF" for end of data
  };
  // An unterminated literal string consumes to the end, so the next call sees EOF. An unterminated
  // hex string or a bad number leaves the position at its start, such as 2 for "  <41", so the
  // next call fails again. An out-of-range integer is consumed whole, its error naming its start,
  // and reading resumes with whatever follows.
  const Case cases[] = {
      {"(abc", "unexpected end of input", 4, "EOF"},
      {"(", "unexpected end of input", 1, "EOF"},
      {"(a\\", "unexpected end of input", 3, "EOF"},
      {"(a(b)", "unexpected end of input", 5, "EOF"},
      {"  <41", "unexpected end of input", 2, "ERR"},
      {"<", "unexpected end of input", 0, "ERR"},
      {"<4 ", "unexpected end of input", 0, "ERR"},
      {"+.x", "invalid token at position 0: invalid number", 0, "ERR"},
      {" -. 1", "invalid token at position 1: invalid number", 1, "ERR"},
      {"9223372036854775808 x", "invalid token at position 0: invalid int: 9223372036854775808",
       19, "kw:Unknown([120])"},
      {"1 +9223372036854775808", "invalid token at position 2: invalid int: +9223372036854775808",
       22, "EOF"},
      {"-9223372036854775809/a", "invalid token at position 0: invalid int: -9223372036854775809",
       20, "/a"},
  };
  for (const auto& c : cases) {
    auto p = PSBaseParser::from_bytes(bytes_of(c.input));
    auto t = p.next_token();
    // The "1 " case reads the integer 1 first, so the error under test comes from the second
    // token.
    if (c.input.starts_with("1 ")) t = p.next_token();
    ASSERT_FALSE(t) << c.input;
    EXPECT_EQ(t.error().message(), c.message) << c.input;
    EXPECT_EQ(p.tell(), c.pos_after) << c.input;
    auto again = p.next_token();
    std::string next = !again ? "ERR" : !*again ? "EOF" : describe((*again)->token);
    EXPECT_EQ(next, c.next) << c.input;
  }
}

TEST(Tokenizer, EndOfDataRepeatsAndSetPosRewinds) {
  auto p = PSBaseParser::from_bytes(as_bytes("/A 5"));
  ASSERT_EQ(describe((*p.next_token())->token), "/A");
  ASSERT_EQ(describe((*p.next_token())->token), "5");
  // The clean end is returned again on every later call.
  for (int i = 0; i < 3; ++i) {
    auto t = p.next_token();
    ASSERT_TRUE(t);
    EXPECT_FALSE(*t);
  }
  // Position 1 is inside /A, so A without its slash reads as an Unknown keyword at offset 1.
  p.set_pos(1);
  EXPECT_EQ(p.token_pos(), 1u);
  auto t = p.next_token();
  ASSERT_TRUE(t && *t);
  EXPECT_EQ(describe((*t)->token), "kw:Unknown([65])");
  EXPECT_EQ((*t)->pos, 1u);
  // A position past the end reads as end of data, and tell keeps the value set.
  p.set_pos(100);
  auto end = p.next_token();
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);
  EXPECT_EQ(p.tell(), 100u);
}

TEST(Tokenizer, InputForms) {
  std::string text = "[/A (b)]";
  auto owned = PSBaseParser::from_bytes(as_bytes(text));
  auto borrowed = PSBaseParser::borrowed(as_bytes(text));
  // slice(1,2) of the copy holds just "/A", so this parser's data is two bytes and later edits to
  // text do not reach it.
  auto shared = PSBaseParser(SharedBytes::copy_of(as_bytes(text)).slice(1, 2));
  text[2] = 'Z';  // from_bytes made its own copy; the borrowed slice sees the change
  EXPECT_EQ(describe((*owned.next_token())->token), "kw:ArrayStart");
  EXPECT_EQ(describe((*owned.next_token())->token), "/A");
  EXPECT_EQ(describe((*borrowed.next_token())->token), "kw:ArrayStart");
  EXPECT_EQ(describe((*borrowed.next_token())->token), "/Z");
  EXPECT_EQ(describe((*shared.next_token())->token), "/A");
  EXPECT_EQ(shared.data().size(), 2u);
}

TEST(Tokenizer, NameFromBytesIsLatin1) {
  const std::uint8_t raw[] = {'a', 0x00, 0x7F, 0x80, 0xFF};
  // Each byte is one Latin-1 code point: bytes below 0x80, NUL included, stay single, and 0x80 and
  // 0xFF become two-byte UTF-8 sequences.
  EXPECT_EQ(name_from_bytes(raw), "a\x00\x7f\xc2\x80\xc3\xbf"s);
  EXPECT_EQ(name_from_bytes({}), "");
}

TEST(Tokenizer, TokenEquality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reals compare by value, so NaN differs from itself and 0.0 equals -0.0. An integer never
  // equals a real of the same value. Unknown keywords compare by bytes however they were built,
  // and dicts compare by content whatever the insertion order.
  EXPECT_NE(PSToken::real(nan), PSToken::real(nan));
  EXPECT_EQ(PSToken::real(0.0), PSToken::real(-0.0));
  EXPECT_NE(PSToken::integer(1), PSToken::real(1.0));
  EXPECT_EQ(PSToken::keyword(Keyword::unknown(as_bytes("x"))),
            PSToken::keyword(Keyword::from_bytes(as_bytes("x"))));
  EXPECT_NE(PSToken::keyword(Keyword::unknown(as_bytes("x"))),
            PSToken::keyword(Keyword::unknown(as_bytes("y"))));
  PSTokenDict a{{"K", PSToken::integer(1)}, {"L", PSToken::literal("V")}};
  PSTokenDict b{{"L", PSToken::literal("V")}, {"K", PSToken::integer(1)}};
  EXPECT_EQ(PSToken(PSToken::Value(a)), PSToken(PSToken::Value(b)));
  b.insert_or_assign("K", PSToken::integer(2));
  EXPECT_NE(PSToken(PSToken::Value(a)), PSToken(PSToken::Value(b)));
}

}  // namespace
}  // namespace veltrin
