#include "core/document/repair.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrin {
namespace {

std::string repair(std::string_view in) {
  auto out = repair_bytes(as_bytes(in));
  EXPECT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), in.size());
  return std::string(out->begin(), out->end());
}

TEST(RepairBytes, ReordersInvertedBoxesInPlace) {
  using namespace std::string_literals;
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"/MediaBox [612 792 0 0]", "/MediaBox [0 0 612 792]"},
      {"/CropBox [ 10  700 600 20 ]", "/CropBox [ 10  20 600 700 ]"},
      {"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792]"},
      {"/MediaBox [0 0 612]", "/MediaBox [0 0 612]"},
      {"/MediaBox [0 0 612 792 1]", "/MediaBox [0 0 612 792 1]"},
      {"/MediaBox [0 0 6x2 792]", "/MediaBox [0 0 6x2 792]"},
      {"/MediaBox [0.0 792 612.5 0]", "/MediaBox [0.0 0 612.5 792]"},
      {"/MediaBox 12 0 R /MediaBox [5 5 1 1]", "/MediaBox 12 0 R /MediaBox [1 1 5 5]"},
      {"/MediaBox\r\n[+1e2 -.5 1E1 -2.]", "/MediaBox\r\n[1E1 -2. +1e2 -.5]"},
      {"/MediaBox [NaN 5 1 INF]", "/MediaBox [NaN 5 1 INF]"},
      {"/MediaBox [Infinity 0 1 1]", "/MediaBox [1 0 Infinity 1]"},
      {"/MediaBox [1e 0 0 1]", "/MediaBox [1e 0 0 1]"},
      // Out of the double range: the number's size decides, not the exponent's sign.
      {"/MediaBox [1" + std::string(400, '0') + "e-1 0 5 1]",
       "/MediaBox [5 0 1" + std::string(400, '0') + "e-1 1]"},
      {"/MediaBox [0." + std::string(400, '0') + "1e5 0 1 1]",
       "/MediaBox [0." + std::string(400, '0') + "1e5 0 1 1]"},
      {"/MediaBox [1e999999999999999999999 0 5 1]", "/MediaBox [5 0 1e999999999999999999999 1]"},
      {"/MediaBox [5 0 1e-999999999999999999999 1]", "/MediaBox [1e-999999999999999999999 0 5 1]"},
      {"/MediaBox [. 0 0 1]", "/MediaBox [. 0 0 1]"},
      // NUL is no separator here, so the box has three tokens and stays.
      {"/MediaBox [9\0 0 0 1]"s, "/MediaBox [9\0 0 0 1]"s},
      // Form feed and tab separate both the key from the bracket and the numbers; vertical tab
      // does neither.
      {"/CropBox\f\t[4\f3\t2\r1]", "/CropBox\f\t[2\f1\t4\r3]"},
      {"/MediaBox [2\v1 0 0]", "/MediaBox [2\v1 0 0]"},
      {"/MediaBox\v[2 2 1 1]", "/MediaBox\v[2 2 1 1]"},
      // The key also matches inside a longer name; the bracket after it decides.
      {"/MediaBoxes [3 3 1 1]", "/MediaBoxes [3 3 1 1]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(repair(c.in), c.out) << c.in;
}

TEST(RepairBytes, UnclosedBracketEndsOnlyThatKeysPass) {
  const std::string in = "/MediaBox [9 9 1 1] /CropBox [8 8 2 2] /MediaBox [7 7 3 3 /CropBox [6 6 4 4";
  const std::string out = repair(in);
  EXPECT_EQ(out, "/MediaBox [1 1 9 9] /CropBox [2 2 8 8] /MediaBox [7 7 3 3 /CropBox [6 6 4 4");
  // A bracket as the very last byte stops the pass too.
  EXPECT_EQ(repair("/CropBox [2 2 1 1] /CropBox ["), "/CropBox [1 1 2 2] /CropBox [");
}

TEST(RepairBytes, TokensKeepTheirSeparators) {
  const std::string content = " 1\t2  3\n4 ";
  BoxTokens parts = parse_tokens(as_bytes(content));
  ASSERT_EQ(parts.tokens.size(), 4u);
  ASSERT_EQ(parts.seps.size(), 4u);
  std::string joined;
  for (int i = 0; i < 4; ++i) {
    joined += as_chars(parts.seps[i]);
    joined += as_chars(parts.tokens[i]);
  }
  joined += as_chars(parts.trailing);
  EXPECT_EQ(joined, content);
  EXPECT_EQ(as_chars(parts.seps[2]), "  ");
}

}  // namespace
}  // namespace veltrin
