#include "core/document/byte_scan.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrin::scan {
namespace {

TEST(ReadNumber, Cases) {
  struct Case {
    std::string in;
    std::int64_t value;
    std::size_t consumed;
  };
  const Case ok[] = {{"0", 0, 1},        {"123 0 obj", 123, 3}, {"-42x", -42, 3},
                     {"007", 7, 3},      {"9223372036854775807", INT64_MAX, 19},
                     {"-9223372036854775808", INT64_MIN, 20}};
  for (const auto& c : ok) {
    auto r = read_number(as_bytes(c.in));
    ASSERT_TRUE(r.has_value()) << c.in;
    EXPECT_EQ(r->value, c.value) << c.in;
    EXPECT_EQ(r->consumed, c.consumed) << c.in;
  }
  for (std::string bad : {"", " 1", "-", "+5", "x1"}) {
    EXPECT_EQ(read_number(as_bytes(bad)).error().message(), "PDF syntax error: expected number")
        << bad;
  }
  EXPECT_EQ(read_number(as_bytes("9223372036854775808")).error().message(),
            "PDF syntax error: invalid number");
}

TEST(FindStartxref, Cases) {
  const std::string filler(2000, 'x');
  struct Case {
    std::string data;
    std::optional<std::uint64_t> pos;
  };
  const Case cases[] = {
      {"%PDF\nstartxref\n123\n%%EOF", 123},
      {"startxref \r\n 77", 77},
      {"startxref 1\nstartxref 2\n%%EOF", 2},           // the later one
      {"startxref\t123\n%%EOF", std::nullopt},          // a tab is not whitespace here
      {"startxref\n-123\n%%EOF", std::nullopt},         // no sign
      {"startxref\n+123\n%%EOF", std::nullopt},
      {"startxref\n%%EOF", std::nullopt},
      {"startxref\n99999999999999999999", std::nullopt},  // does not fit 64 bits
      {"startxref 5\n" + filler, std::nullopt},           // outside the last 1024 bytes
      {filler + "startxref 6\n", 6},
  };
  for (const auto& c : cases) {
    auto r = find_startxref(as_bytes(c.data));
    if (c.pos) {
      ASSERT_TRUE(r.has_value()) << c.data.substr(0, 40);
      EXPECT_EQ(*r, *c.pos);
    } else {
      EXPECT_FALSE(r.has_value()) << c.data.substr(0, 40);
    }
  }
  EXPECT_EQ(find_startxref(as_bytes("startxr")).error().message(),
            "PDF syntax error: PDF too small");
  // The keyword must lie wholly inside the window: one that straddles its start is not seen.
  const std::string straddle = "startxref 9\n" + std::string(1024 - 6, 'y');
  EXPECT_FALSE(find_startxref(as_bytes(straddle)).has_value());
}

TEST(FindEndstream, TrimsWhitespaceBeforeKeyword) {
  EXPECT_EQ(find_endstream(as_bytes("abc\r\nendstream")), 3u);
  EXPECT_EQ(find_endstream(as_bytes("abc \n \nendstream endstream")), 3u);
  EXPECT_EQ(find_endstream(as_bytes("ab\tendstream")), 3u);  // a tab is data
  EXPECT_EQ(find_endstream(as_bytes("\n\nendstream")), 0u);
  EXPECT_EQ(find_endstream(as_bytes("no keyword here")), std::nullopt);
  EXPECT_EQ(find_endstream(as_bytes("endstrea")), std::nullopt);
}

TEST(FindTrailerKeyword, LastOneEndingBeforeTheLastByte) {
  EXPECT_EQ(find_trailer_keyword(as_bytes("trailer<<>> trailer <<>>")), 12u);
  EXPECT_EQ(find_trailer_keyword(as_bytes("x trailer")), std::nullopt);
  EXPECT_EQ(find_trailer_keyword(as_bytes("x trailer ")), 2u);
  EXPECT_EQ(find_trailer_keyword(as_bytes("trailer")), std::nullopt);
}

TEST(ScanObjectHeaders, MatchesLikeThePattern) {
  struct Case {
    std::string data;
    std::vector<std::size_t> offsets;
  };
  const Case cases[] = {
      {"1 0 obj\n<<>>\nendobj\n22 5 obj 3", {0, 20}},
      {"x12 0 obj", {1}},
      {"5 12 0 obj", {2}},           // the first number cannot start a match
      {"1 0 objx 2 0 obj_ 3 0 obj9", {}},  // "obj" followed by a word byte
      {"1 0 obj/Type", {0}},
      {"1\t0\x0b\x0c obj", {0}},     // ASCII whitespace of any kind
      {"1 0obj 10obj 1  0  obj", {13}},
      {"1 0 \xC2\xA0obj", {}},       // a non-ASCII space does not count
      {"1 0 obj\xC3\xA9", {0}},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> got;
    for (const auto& h : scan_object_headers(as_bytes(c.data))) got.push_back(h.offset);
    EXPECT_EQ(got, c.offsets) << c.data;
  }
  const auto headers = scan_object_headers(as_bytes("4294967295 65536 obj 4294967296 0 obj"));
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].objid, 4294967295u);
  EXPECT_EQ(headers[0].genno, 65536u);
  EXPECT_EQ(headers[1].objid, std::nullopt);  // too large, but the match still counts
  EXPECT_EQ(headers[1].genno, 0u);
}

TEST(ScanObjectHeaders, LongDigitRunsStayLinear) {
  // One long run of digits without a header must be passed over once, not once per digit.
  std::string data(4 << 20, '7');
  data += " 0 x 1 0 obj";
  const auto headers = scan_object_headers(as_bytes(data));
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].offset, (4u << 20) + 5);
  EXPECT_EQ(headers[0].objid, 1u);
}

TEST(LossyUtf8, ReplacesInvalidSequences) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"a\xC3\xA9", "a\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"a\xFF" "b", "a" + R + "b"},
      {"\xC3", R},
      {"\xE2\x82", R},  // a cut sequence is one replacement
      {"\xE2\x82" "A", R + "A"},
      // An impossible second byte ends the sequence at its lead byte: overlong forms,
      // surrogates and code points above U+10FFFF give one replacement per byte.
      {"\xE0\x80\x80", R + R + R},
      {"\xED\xA0\x80x", R + R + R + "x"},
      {"\xF4\x90\x80\x80", R + R + R + R},
      {"\xF0\x80\x80\x80", R + R + R + R},
      {"\xC0\xAF", R + R},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(as_bytes(c.in)), c.out) << c.in;
}

}  // namespace
}  // namespace veltrin::scan
