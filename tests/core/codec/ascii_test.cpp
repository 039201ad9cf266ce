// ASCII85 and ASCIIHex: the text filters, lenient about everything they cannot use.
#include <gtest/gtest.h>

#include <string>

#include "codec_test_support.hpp"
#include "core/codec/ascii85.hpp"
#include "core/codec/asciihex.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using testing::text_of;
using testing::view;

// A named case: encoded input and the bytes it must decode to.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(Ascii85, Table) {
  // " <~..." decodes to nothing. The space is skipped, "<" is one digit, "~" ends the data, and a
  // single digit gives no byte.
  const TextCase cases[] = {
      {"hello world", "<~87cURD]j7BEbo7~>", "Hello world"},
      {"without the brackets", "87cURD]j7BEbo7", "Hello world"},
      {"empty", "", ""},
      {"only the end mark", "~>", ""},
      {"empty brackets", "<~~>", ""},
      {"z", "z", std::string(4, '\0')},
      {"two characters give one byte", "!!", std::string(1, '\0')},
      {"a single character gives nothing", "!", ""},
      {"tilde ends the data wherever it is", "87cU~RD]j7BEbo7", "Hel"},
      {"whatever follows the tilde", "87cURD]j7BEbo7~>zzzz<~!!", "Hello world"},
      {"white space and unusable bytes skipped", "87cUR D]j7\n\tB\x80v{Ebo7\x01~>",
       "Hello world"},
      {"z inside a group stands for five digits", "87z", std::string("H^\x14" "E\0", 5)},
      {"z inside a group carries into the next", "87z!!!", std::string("H^\x14" "E\0\0\0\0", 8)},
      {"group above 2^32 - 1 wraps", "uuuuu", "\x08\x78\x0E\xC4"},
      {"2^32 wraps to zero", "s8W-\"", std::string(4, '\0')},
      {"largest group", "s8W-!", "\xFF\xFF\xFF\xFF"},
      {"<~ dropped only at the very start", " <~87cURD]j7BEbo7~>", ""},
      {"a lone < is a digit", "<", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(ascii85decode(view(c.input))), c.expected) << c.name;
  }
}

TEST(Ascii85, RoundTripsEncodedData) {
  std::string plain;
  // Bytes from (i * 7919) >> 3 spread over many values. A run of 64 zero bytes and "tail" follow.
  for (int i = 0; i < 3000; ++i) plain += char((i * 7919) >> 3);
  plain += std::string(64, '\0') + "tail";
  // Tails of lengths 0 to 5, 17, 33 and 100 leave every remainder modulo 4 as the final partial
  // group.
  for (std::size_t len : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 33u, 100u}) {
    const std::string part = plain.substr(plain.size() - len);
    EXPECT_EQ(text_of(ascii85decode(view(testing::ascii85_encode(part)))), part) << len;
  }
  // A leading "<~" before the encoded data is dropped.
  EXPECT_EQ(text_of(ascii85decode(view("<~" + testing::ascii85_encode(plain)))), plain);
}

TEST(AsciiHex, Table) {
  const TextCase cases[] = {
      {"hello", "48 65 6C 6C 6F>", "Hello"},
      {"lower case", "48656c6c6f", "Hello"},
      {"odd digit at the end mark", "7>", "\x70"},
      {"odd digit at the end of data", "ABC", "\xAB\xC0"},
      {"non-digits skipped", "4G1", "\x41"},
      {"everything after > ignored", "41>42 43", "A"},
      {"empty", "", ""},
      {"only the end mark", ">", ""},
      {"long run without white space", std::string(40, 'f') + ">",
       std::string(20, '\xFF')},
      {"end mark inside a long run", "414243444546474849" "4A4B4C4D4E4F50>5152535455565758",
       "ABCDEFGHIJKLMNOP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(asciihexdecode(view(c.input))), c.expected) << c.name;
  }
}

// Each decoder keeps at most limit + 1 bytes, and those are the first bytes of its output.
TEST(TextFilters, StopOneBytePastTheLimit) {
  std::string plain;
  for (int i = 0; i < 1000; ++i) plain += char('a' + i % 26);
  const std::string a85 = testing::ascii85_encode(plain);
  std::string hex = testing::asciihex_encode(plain);
  hex.back() = '7';  // an odd digit in place of the end mark
  // The limits sit around the boundaries of four-byte ASCII85 groups and two-digit hex pairs, so
  // the cut falls both inside and between groups.
  for (std::size_t limit : {0u, 1u, 3u, 4u, 5u, 15u, 16u, 17u, 999u}) {
    // A limit of 0 still keeps one byte.
    const std::string want = plain.substr(0, limit + 1);
    EXPECT_EQ(text_of(ascii85decode(view(a85), limit)), want) << limit;
    EXPECT_EQ(text_of(asciihexdecode(view(hex), limit)), want) << limit;
  }
  // A limit the output fits keeps everything, the odd last digit of the hex data included.
  EXPECT_EQ(text_of(ascii85decode(view(a85), 1000)), plain);
  // The hex data decodes to 1001 bytes, the last being 0x70 from the odd digit. Limits 1001 and
  // 1000 both keep all of it, since 1000 + 1 covers the whole output.
  EXPECT_EQ(text_of(asciihexdecode(view(hex), 1001)), plain + "\x70");
  EXPECT_EQ(text_of(asciihexdecode(view(hex), 1000)), plain + "\x70");
  // z expands fourfold: a limit stops it all the same.
  EXPECT_EQ(ascii85decode(view(std::string(100000, 'z')), 10)->size(), 11u);
}

}  // namespace
}  // namespace veltrin
