// LZW: code widths under both EarlyChange conventions, the codes it rejects, a full table, and
// the output limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "core/codec/lzw.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using testing::text_of;
using testing::view;

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;

std::string codes(const std::vector<unsigned>& list, int early) {
  return testing::lzw_codes(list, early);
}

TEST(Lzw, ExampleOfThePdfStandard) {
  // 45 45 45 45 45 65 45 45 45 66 as the codes 256 45 258 258 65 259 66 257.
  const std::string data("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
  EXPECT_EQ(text_of(lzwdecode(view(data))), "\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42");
}

TEST(Lzw, WidthGrowsWhereEarlyChangeSays) {
  for (int early : {0, 1}) {
    // 254 or 255 literal codes fill the table up to the last 9-bit code; the next is wider.
    std::vector<unsigned> list(early ? 254 : 255, 'a');
    list.push_back('b');
    list.push_back(kEnd);
    const std::string data = codes(list, early);
    const std::string want = std::string(list.size() - 2, 'a') + "b";
    EXPECT_EQ(text_of(lzwdecode_with_earlychange(view(data), early)), want) << early;
    EXPECT_NE(text_of(lzwdecode_with_earlychange(view(data), 1 - early)), want) << early;
  }
  // Any value but 0 means one code early.
  const std::string data = codes(std::vector<unsigned>(300, 'a'), 1);
  for (int early : {1, -1, 2, 1 << 30}) {
    EXPECT_EQ(text_of(lzwdecode_with_earlychange(view(data), early)), std::string(300, 'a'));
  }
  EXPECT_EQ(text_of(lzwdecode(view(data))), std::string(300, 'a'));
}

TEST(Lzw, RoundTripsAcrossEveryWidthAndClear) {
  // Varied data builds long strings and many entries: all widths, and clears when full.
  std::string plain;
  std::uint32_t x = 12345;
  for (int i = 0; i < 60000; ++i) {
    x = x * 1103515245u + 12345u;
    plain += char('a' + (x >> 16) % 5);
  }
  for (int early : {0, 1}) {
    for (std::size_t len : {1u, 2u, 300u, 1500u, 60000u}) {
      const std::string part = plain.substr(0, len);
      const std::string data = testing::lzw_encode(part, early);
      EXPECT_EQ(text_of(lzwdecode_with_earlychange(view(data), early)), part)
          << early << " " << len;
    }
  }
}

TEST(Lzw, RejectedCodeEndsDecodingKeepingOutput) {
  struct Case {
    const char* name;
    std::vector<unsigned> list;
    std::string expected;
  };
  const Case cases[] = {
      {"code above the next free entry", {'a', 'b', 260, 'c', kEnd}, "ab"},
      {"the next free entry itself is fine", {'a', 258, 'c', kEnd}, "aaac"},
      {"a table code right after a clear", {'x', kClear, 258, 'y', kEnd}, "x"},
      {"a table code first of all", {258, 'y', kEnd}, ""},
      {"no end code", {'a', 'b', 'c'}, "abc"},
      {"nothing after the end code", {'a', kEnd, 'b'}, "a"},
      {"a clear forgets the table", {'a', 'b', 'c', kClear, 'd', 259, kEnd}, "abcd"},
  };
  for (const auto& c : cases) {
    // After the clear inside a case, the widths restart; these cases stay in 9 bits anyway.
    EXPECT_EQ(text_of(lzwdecode(view(codes(c.list, 1)))), c.expected) << c.name;
  }
}

TEST(Lzw, FullTableKeepsDecodingWithoutNewEntries) {
  for (int early : {0, 1}) {
    // 0, then each new entry's own code: entry j holds j - 256 zero bytes. After 4095 the
    // table is full; its codes stay valid and 12 bits wide.
    std::vector<unsigned> list{0};
    for (unsigned j = 258; j < 4096; ++j) list.push_back(j);
    list.push_back(4095);
    list.push_back('A');
    list.push_back(kEnd);
    const std::size_t zeros = 3839u * 1920u + 3839u;
    const auto out = lzwdecode_with_earlychange(view(codes(list, early)), early);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->size(), zeros + 1) << early;
    EXPECT_EQ(std::count(out->begin(), out->end(), 0), std::ptrdiff_t(zeros));
    EXPECT_EQ(out->back(), 'A');
  }
}

TEST(Lzw, StopsOneBytePastTheLimit) {
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain += char('a' + (i * i) % 7);
  const std::string data = testing::lzw_encode(plain);
  for (std::size_t limit : {0u, 1u, 2u, 10u, 511u, 4999u}) {
    EXPECT_EQ(text_of(lzwdecode(view(data), limit)), plain.substr(0, limit + 1)) << limit;
  }
  EXPECT_EQ(text_of(lzwdecode(view(data), 5000)), plain);
  // A table of long strings repeated: a few bytes per thousands out, cut at the limit.
  std::vector<unsigned> list{0};
  for (unsigned j = 258; j < 4096; ++j) list.push_back(j);
  for (int i = 0; i < 1000; ++i) list.push_back(4095);
  EXPECT_EQ(lzwdecode(view(codes(list, 1)), 12345)->size(), 12346u);
}

}  // namespace
}  // namespace veltrin
