/*
 * Checks saslprep against a table of inputs with either the expected output or the exact expected
 * message, then checks is_prohibited and the range edges of single stringprep tables. A failure
 * must have kind SaslPrepError, and its message names either the bidirectional check or the
 * prohibited-character check. The cases show that mapping and NFKC happen before any check, and
 * that the prohibit_unassigned flag decides whether a code point unassigned in Unicode 3.2 is
 * refused or passed through.
 */
#include "core/document/security/saslprep.hpp"

#include <gtest/gtest.h>

#include "core/document/security/stringprep_tables.hpp"

namespace veltrin {
namespace {

// These are the exact messages that error().message() must match.
constexpr const char* kBidi = "SASLprep: failed bidirectional check";
constexpr const char* kProhibited = "SASLprep: failed prohibited character check";

TEST(Saslprep, Rfc4013ExamplesAndEdgeCases) {
  struct Case {
    const char* name;
    std::string input;
    bool prohibit_unassigned;
    const char* output;  // null when an error is expected
    const char* error;
  };
  const Case cases[] = {
      // The examples of RFC 4013, section 3.
      {"soft hyphen mapped to nothing", "I\u00ADX", true, "IX", nullptr},
      {"no transformation", "user", true, "user", nullptr},
      {"case preserved", "USER", true, "USER", nullptr},
      {"NFKC of a feminine ordinal", "\u00AA", true, "a", nullptr},
      {"NFKC of a roman numeral", "\u2168", true, "IX", nullptr},
      {"prohibited control character", "\u0007", true, nullptr, kProhibited},
      {"right-to-left text ending in a digit", "\u0627\u0031", true, nullptr, kBidi},
      // Mapping.
      {"empty", "", true, "", nullptr},
      {"only characters mapped to nothing", "\u00AD\u034F", true, "", nullptr},
      {"zero-width space removed", "a\u200Bb", true, "ab", nullptr},
      {"no-break space mapped to a space", "a\u00A0b", true, "a b", nullptr},
      {"ideographic space mapped to a space", "a\u3000b", true, "a b", nullptr},
      {"NFKC of a ligature", "\uFB01x", true, "fix", nullptr},
      // Bidirectional rule.
      {"right-to-left first, left-to-right last", "\u0627a", true, nullptr, kBidi},
      {"right-to-left character after a left-to-right one", "a\u0627", true, nullptr,
       kProhibited},
      {"left-to-right character inside right-to-left text", "\u0627a\u0628", true, nullptr,
       kProhibited},
      {"valid right-to-left text", "\u0627\u0031\u0628", true, "\u0627\u0031\u0628", nullptr},
      // The bidirectional check comes first even when a prohibited character is present.
      {"bidirectional failure reported before prohibition", "\u0627\u0007a", true, nullptr,
       kBidi},
      {"prohibited character inside valid right-to-left text", "\u0627\u0007\u0628", true,
       nullptr, kProhibited},
      // Prohibited output.
      {"line separator is not a space but prohibited", "a\u2028b", true, nullptr, kProhibited},
      {"private use", "a\uE000", true, nullptr, kProhibited},
      {"non-character", "a\uFDD0", true, nullptr, kProhibited},
      {"tagging character", "a\U000E0001", true, nullptr, kProhibited},
      {"left-to-right mark", "a\u200E", true, nullptr, kProhibited},
      {"unassigned in Unicode 3.2, prohibited", "\u0221", true, nullptr, kProhibited},
      {"unassigned in Unicode 3.2, allowed", "\u0221", false, "\u0221", nullptr},
      {"bytes that are not UTF-8", "a\xFF", true, nullptr, kProhibited},
      {"encoded surrogate", "a\xED\xA0\x80", true, nullptr, kProhibited},
  };
  for (const Case& c : cases) {
    auto got = saslprep(c.input, c.prohibit_unassigned);
    if (c.output) {
      ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message();
      EXPECT_EQ(*got, c.output) << c.name;
    } else {
      // If the call wrongly succeeds, the message shows the output it produced.
      ASSERT_FALSE(got.has_value()) << c.name << " gave " << *got;
      EXPECT_EQ(got.error().kind(), PdfError::Kind::SaslPrepError) << c.name;
      EXPECT_EQ(got.error().message(), c.error) << c.name;
    }
  }
}

TEST(Saslprep, ProhibitionTableSelection) {
  // Right-to-left and left-to-right letters are prohibited only when asked.
  EXPECT_FALSE(is_prohibited(U'a', true, false, true));
  EXPECT_TRUE(is_prohibited(U'a', false, true, false));
  EXPECT_TRUE(is_prohibited(U'\u0627', true, false, false));
  EXPECT_FALSE(is_prohibited(U'\u0627', false, true, true));
  EXPECT_TRUE(is_prohibited(U'\u0221', false, false, true));
  EXPECT_FALSE(is_prohibited(U'\u0221', false, false, false));
  EXPECT_TRUE(is_prohibited(U'\u00A0', false, false, false));  // C.1.2
  EXPECT_TRUE(is_prohibited(U'\U0010FFFF', false, false, false));  // C.4
  // An ASCII space stays allowed even with the flags set.
  EXPECT_FALSE(is_prohibited(U' ', true, false, true));
}

// Each group checks the first and last value of a range and the neighbours just outside it, so an
// off-by-one bound shows up. C.2.1, for example, holds 0x00 to 0x1F and 0x7F but not 0x20.
TEST(StringprepTables, RangeEdges) {
  using namespace stringprep;
  // A.1 holds U+0234..U+024F as one range; B.1 holds U+180B..U+180D.
  EXPECT_FALSE(in_table_a1(0x0233));
  EXPECT_TRUE(in_table_a1(0x0234));
  EXPECT_TRUE(in_table_a1(0x024F));
  EXPECT_FALSE(in_table_a1(0x0250));
  EXPECT_FALSE(in_table_b1(0x180A));
  EXPECT_TRUE(in_table_b1(0x180B));
  EXPECT_TRUE(in_table_b1(0x180D));
  EXPECT_FALSE(in_table_b1(0x180E));
  EXPECT_TRUE(in_table_c21(0x0000));
  EXPECT_TRUE(in_table_c21(0x001F));
  EXPECT_FALSE(in_table_c21(0x0020));
  EXPECT_TRUE(in_table_c21(0x007F));
  EXPECT_TRUE(in_table_d1(0x05BE));
  EXPECT_TRUE(in_table_d2(0x0041));
  EXPECT_FALSE(in_table_d2(0x0031));  // digits are neither L nor R
  EXPECT_FALSE(in_table_d1(0x0031));
  // C.9 ends at 0xE007F, and the next code point is outside it.
  EXPECT_TRUE(in_table_c9(0xE007F));
  EXPECT_FALSE(in_table_c9(0xE0080));
}

}  // namespace
}  // namespace veltrin
