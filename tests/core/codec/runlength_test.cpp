/*
 * Checks the run-length decoder on hand-built streams and on the test encoder's output. A length
 * byte n below 128 copies the next n + 1 bytes, and one above 128 repeats the next byte 257 - n
 * times. The byte 128 ends the data, and a limit stops decoding one byte past it.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec_test_support.hpp"
#include "core/codec/runlength.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using testing::text_of;
using testing::view;
using namespace std::string_literals;

TEST(RunLength, Table) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"literal, repeat, end", "\x02" "abc\xFE" "x\x80" "y", "abcxxx"},
      {"nothing after the end mark is read", "\x80\x00" "a"s, ""},
      {"no end mark: up to the last complete run", "\x00" "a\xFF" "b"s, "abb"},
      {"repeat length byte last adds nothing", "\x01" "ab\xFD", "ab"},
      {"longest literal run", std::string(1, '\x7F') + std::string(128, 'q'),
       std::string(128, 'q')},
      {"longest repeated run", "\x81z", std::string(128, 'z')},
      {"shortest repeated run", "\xFFz", "zz"},
      {"empty", "", ""},
      {"cut-off literal run keeps what is there", "\x00" "a\x05" "bcd"s, "abcd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(rldecode(view(c.input))), c.expected) << c.name;
  }
}

TEST(RunLength, RoundTripAndLimit) {
  std::string plain = "abc" + std::string(300, 'x') + "defg" + std::string(3, 'y') + "h";
  for (int i = 0; i < 500; ++i) plain += char(i * 31);
  const std::string encoded = testing::runlength_encode(plain);
  EXPECT_EQ(text_of(rldecode(view(encoded))), plain);
  // The 300 x's cover offsets 3 to 302, so the limits 302 to 304 put the cut right at the run's
  // last byte and just after it.
  for (std::size_t limit : {0u, 1u, 2u, 3u, 100u, 302u, 303u, 304u, 800u}) {
    EXPECT_EQ(text_of(rldecode(view(encoded), limit)), plain.substr(0, limit + 1)) << limit;
  }
  // Two bytes expand 64-fold: a limit stops a long stream of them early.
  std::string bomb;
  // Each pair gives 257 - 129 = 128 bytes, so the whole 200000-byte stream would expand to 12.8
  // million without the limit.
  for (int i = 0; i < 100000; ++i) bomb += "\x81z";
  EXPECT_EQ(rldecode(view(bomb), 1000)->size(), 1001u);
}

}  // namespace
}  // namespace veltrin
