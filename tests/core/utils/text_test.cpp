/*
 * Tests the text helpers. decode_text reads bytes as UTF-16BE only after a leading FE FF and
 * otherwise maps each byte through the PDFDocEncoding table. enc escapes five characters for
 * markup and returns borrowed text when nothing changes. The file also covers NUL stripping,
 * shortening by character count, alphabetic and Roman numbering with their refusals, and quoted
 * debug text that escapes non-printable code points.
 */
#include "core/utils/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace veltrin {
namespace {

// Taking the vector by value lets each case pass its braced byte list straight in.
std::string decode(std::vector<std::uint8_t> bytes) { return decode_text(bytes); }

TEST(DecodeText, ByteOrderMarkAndPdfDocEncoding) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  // Each unpaired surrogate becomes one U+FFFD: a high surrogate followed by another high one
  // yields U+FFFD, and the second still pairs with the next low one. A lone FE is not a mark. Zero
  // table entries come out as NUL bytes rather than being dropped.
  const Case cases[] = {
      {{}, ""},
      {{0xFE, 0xFF}, ""},
      {{0xFE, 0xFF, 0x00, 0x41, 0x00}, "A"},                            // final odd byte ignored
      {{0xFE, 0xFF, 0xD8, 0x00, 0x00, 0x41}, "\uFFFD" "A"},             // lone high surrogate
      {{0xFE, 0xFF, 0xDC, 0x00, 0x00, 0x42}, "\uFFFD" "B"},             // lone low surrogate
      {{0xFE, 0xFF, 0xD8, 0x00}, "\uFFFD"},                             // high surrogate at end
      {{0xFE, 0xFF, 0xD8, 0x00, 0xD8, 0x00, 0xDC, 0x00}, "\uFFFD\U00010000"},
      {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, "\U0001F600"},
      {{0xFE, 0xFF, 0x00, 0xE9, 0x20, 0xAC}, "\u00E9\u20AC"},
      {{0xFE}, "\u00FE"},
      {{0x16, 0x80, 0xAD}, std::string("\x16\u2022", 4) + std::string(1, '\0')},
      // Only FE FF is a mark: the other byte-order marks go through the table.
      {{0xFF, 0xFE, 0x41, 0x00}, std::string("\u00FF\u00FE" "A") + std::string(1, '\0')},
      {{0xEF, 0xBB, 0xBF}, "\u00EF\u00BB\u00BF"},
      {{0x18, 0x1F, 0x9E, 0x92, 0xA0, 0xFF}, "\u02D8\u02DC\u017E\u2122\u20AC\u00FF"},
      {{0x7F}, std::string(1, '\0')},
      {{0x9F}, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.text) << "first byte " << (c.bytes.empty() ? -1 : c.bytes[0]);
  }
}

// The table has 256 entries, and the four listed bytes are its only zero entries.
TEST(DecodeText, PdfDocEncodingTableShape) {
  const auto& table = pdfdoc_encoding();
  std::vector<int> zeros;
  for (int i = 0; i < 256; ++i) {
    if (table[i] == 0) zeros.push_back(i);
  }
  EXPECT_EQ(zeros, (std::vector<int>{0x00, 0x7F, 0x9F, 0xAD}));
  EXPECT_EQ(table[0x17], U'\x17');
  EXPECT_EQ(table[0x80], U'\u2022');
  EXPECT_EQ(table[0x93], U'\uFB01');
  EXPECT_EQ(table[0xAC], U'\u00AC');
  EXPECT_EQ(table[0xAE], U'\u00AE');
}

// Only &, <, >, " and ' are replaced, so existing entities are escaped again, while control bytes,
// NUL and UTF-8 pass through. append_enc adds to the end and keeps the prefix.
TEST(Enc, EscapesTheFiveCharactersOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a<b & 'c'", "a&lt;b &amp; &#x27;c&#x27;"},
      {"\"x\">", "&quot;x&quot;&gt;"},
      {"&amp;", "&amp;amp;"},
      {std::string("\x01\t\n\0z", 5), std::string("\x01\t\n\0z", 5)},
      {"\u00e9<", "\u00e9&lt;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enc(c.in).view(), c.out) << c.in;
    std::string appended = "pre:";
    append_enc(appended, c.in);
    EXPECT_EQ(appended, "pre:" + c.out);
  }
}

// When nothing needs escaping, the result borrows the input: its view points at the caller's own
// buffer, which must outlive it.
TEST(Enc, ReturnsPlainTextWithoutCopy) {
  const std::string plain = "nothing to escape here \u00e9";
  const CowText result = enc(plain);
  EXPECT_TRUE(result.is_borrowed());
  EXPECT_EQ(result.view().data(), plain.data());
  EXPECT_FALSE(enc("a&b").is_borrowed());
  EXPECT_EQ(std::move(CowText(std::string("owned"))).into_string(), "owned");
}

// Every NUL byte is removed; multi-byte UTF-8 is untouched.
TEST(MakeCompatStr, DropsNulCharacters) {
  EXPECT_EQ(make_compat_str(std::string("\0a\0b\0", 5)), "ab");
  EXPECT_EQ(make_compat_str("\u00e9t\u00e9"), "\u00e9t\u00e9");
}

TEST(ShortenStr, CountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::uint64_t size;
    std::string out;
  };
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  const std::string greek8 = "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8";  // 16 bytes
  // Text that fits within size characters is returned as is. Otherwise k = (size - 5) / 2
  // characters are kept from each end around " ... ". Size 10 gives k = 2, "ab ... yz", and size 8
  // also gives k = 1. Below 7, k would be 0, so the first size characters are kept instead. Counts
  // are in code points, so 8 Greek letters in 16 bytes still fit in 8.
  const Case cases[] = {
      {"abcdefghij", 7, "a ... j"},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 11, "abcdefghij"},
      {"abcdefghij", 3, "abc"},
      {"abcdefghij", 0, ""},
      {"ab", 5, "ab"},
      {"abcdefghi", 8, "a ... i"},  // 2k + 5 may be one below size
      {letters, 10, "ab ... yz"},
      {letters, 5, "abcde"},
      {letters, 26, letters},
      {greek8, 7, "\u03b1 ... \u03b8"},
      {greek8, 6, "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6"},
      {greek8 + "\u03b9\u03ba", 15, greek8 + "\u03b9\u03ba"},  // 20 bytes, 10 characters
      {letters, std::numeric_limits<std::uint64_t>::max(), letters},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shorten_str(c.text, c.size), c.out) << c.text << " / " << c.size;
  }
}

TEST(FormatInt, AlphaAndRomanAtTheEdgesOfTheirDomains) {
  struct Case {
    std::uint32_t value;
    const char* alpha;
    const char* roman;  // null: refused
  };
  // Alpha numbering is bijective base 26 with a = 1, so 27 is "aa" and 1994 = 2·676 + 24·26 + 18
  // is "bxr". It has no upper bound, but 0 is refused. Roman numbering accepts 1 to 3999; 0 and
  // 4000 and up get an InvalidArgument error.
  const Case cases[] = {
      {1, "a", "i"},           {4, "d", "iv"},
      {9, "i", "ix"},          {14, "n", "xiv"},
      {26, "z", "xxvi"},       {27, "aa", "xxvii"},
      {40, "an", "xl"},        {52, "az", "lii"},
      {53, "ba", "liii"},      {90, "cl", "xc"},
      {400, "oj", "cd"},       {702, "zz", "dccii"},
      {703, "aaa", "dcciii"}, {900, "ahp", "cm"},
      {1994, "bxr", "mcmxciv"}, {3888, "esn", "mmmdccclxxxviii"},
      {3999, "ewu", "mmmcmxcix"}, {4000, "ewv", nullptr},
      {18278, "zzz", nullptr}, {18279, "aaaa", nullptr},
      {4294967295u, "mwlqkwu", nullptr},
  };
  for (const auto& c : cases) {
    const auto alpha = format_int_alpha(c.value);
    ASSERT_TRUE(alpha.has_value()) << c.value;
    EXPECT_EQ(*alpha, c.alpha) << c.value;
    const auto roman = format_int_roman(c.value);
    if (c.roman == nullptr) {
      ASSERT_FALSE(roman.has_value()) << c.value;
      EXPECT_EQ(roman.error().kind(), PdfError::Kind::InvalidArgument);
      EXPECT_EQ(roman.error().text(), "value must be in range 1..4000");
    } else {
      ASSERT_TRUE(roman.has_value()) << c.value;
      EXPECT_EQ(*roman, c.roman) << c.value;
    }
  }
  const auto zero_alpha = format_int_alpha(0);
  ASSERT_FALSE(zero_alpha.has_value());
  EXPECT_EQ(zero_alpha.error().kind(), PdfError::Kind::InvalidArgument);
  EXPECT_EQ(zero_alpha.error().text(), "value must be positive");
  const auto zero_roman = format_int_roman(0);
  ASSERT_FALSE(zero_roman.has_value());
  EXPECT_EQ(zero_roman.error().text(), "value must be in range 1..4000");
}

TEST(QuotedDebug, NonPrintableCategories) {
  struct Case {
    char32_t cp;
    bool nonprintable;
  };
  // Categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs count as non-printable, except ASCII space.
  // Letters, symbols and combining marks do not.
  const Case cases[] = {
      {U'A', false},     {U' ', false},      {U'\u00E9', false}, {U'\uFFFD', false},
      {U'\U0001F600', false},                                       // So
      {0x00, true},      {0x1F, true},       {0x7F, true},       {0x85, true},     // Cc
      {0xAD, true},      {0x200B, true},     {0xFEFF, true},                         // Cf
      {0xD800, true},    {0xDFFF, true},                                             // Cs
      {0xE000, true},    {0xF0000, true},                                            // Co
      {0x0378, true},    {0xFFFF, true},     {0x10FFFF, true},                       // Cn
      {0x2028, true},    {0x2029, true},                                             // Zl, Zp
      {0xA0, true},      {0x3000, true},     {0x2009, true},                         // Zs
      {0x0301, false},                                                               // Mn
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_nonprintable(c.cp), c.nonprintable) << std::hex << static_cast<unsigned>(c.cp);
  }
}

TEST(QuotedDebug, EscapesQuotesBackslashesAndNonPrintables) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Span", R"("Span")"},
      {"a\"b\\c'd", R"("a\"b\\c'd")"},
      {std::string("\t\r\n\0x", 5), R"("\t\r\n\0x")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"a\u00A0b\u3000c d", R"("a\u{a0}b\u{3000}c d")"},
      {"\u200B\uFEFF\u2028\u2029", R"("\u{200b}\u{feff}\u{2028}\u{2029}")"},
      {"\uE000\U0010FFFD", R"("\u{e000}\u{10fffd}")"},
      {"caf\u00E9 \u00E9\u0301 \U0001F600", "\"caf\u00E9 \u00E9\u0301 \U0001F600\""},
      // Bytes that are not UTF-8 read as U+FFFD, one for each maximal invalid prefix.
      {"a\xFF" "b\xE2\x82" "c\xED\xA0\x80", "\"a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD\""},
  };
  for (const auto& c : cases) {
    // The leading "<" checks that quoting appends rather than replacing the string's contents.
    std::string out = "<";
    append_quoted_debug(out, c.text);
    EXPECT_EQ(out, "<" + c.quoted) << c.text;
  }
}

}  // namespace
}  // namespace veltrin
