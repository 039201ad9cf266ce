/*
 * Tests decoding of big-endian UTF-16 bytes, CID lookups in a UnicodeMap through explicit entries
 * and ranges, the identity and dynamic wrappers, and the JIS table. Each test builds a fresh map,
 * adds entries, and compares the optional string from get_unichr with the expected text, where
 * std::nullopt means the CID has no mapping. The range cases show that a CID's distance from the
 * range start is added to the destination's last bytes before they are decoded.
 */
#include "core/font/unicode_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/font/jis_map.hpp"

namespace veltrin {
namespace {

using Text = std::optional<std::string>;

TEST(Utf16be, SurrogatesAndOddBytes) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  // In the last-but-one case the first high surrogate is followed by another high surrogate and is
  // dropped, and the second pairs with DC 00 to give U+10000.
  const Case cases[] = {
      {{}, ""},
      {{0x00, 0x41, 0x00}, "A"},
      {{0xD8, 0x3D, 0xDE, 0x00}, "\U0001F600"},
      {{0xD8, 0x3D, 0x00, 0x41}, "A"},              // lone high surrogate dropped
      {{0xDE, 0x00, 0x00, 0x42}, "B"},              // lone low surrogate dropped
      {{0x00, 0x41, 0xD8, 0x3D}, "A"},              // high surrogate at the end
      {{0xD8, 0x00, 0xD8, 0x00, 0xDC, 0x00}, "\U00010000"},
      {{0x00, 0xA0, 0x20, 0xAC}, "\u00A0\u20AC"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf16be_string(c.bytes), c.text);
}

TEST(UnicodeMap, RangeLookupCarriesInTheLastBytes) {
  struct Case {
    const char* what;
    std::uint32_t lo, hi;
    Bytes dst;
    std::uint32_t cid;
    Text text;
  };
  // Worked sums: "offset" is 0x0041 + 3 = 0x0044, "D"; "only the last four bytes add" is
  // 0x00420043 + 1 = 0x00420044, "ABD"; "three bytes" is 00 00 FE + 3 = 00 01 01, whose odd last
  // byte decodes to nothing; "whole cid space" wraps 0x00000041 + 0xFFFFFFFF to 0x00000040.
  const Case cases[] = {
      {"offset", 0x00, 0x05, {0x00, 0x41}, 3, "D"},
      {"carry into the high byte", 0x10, 0x11, {0x00, 0xFF}, 0x11, "\u0100"},
      {"carry out of two bytes dropped", 0x20, 0x21, {0xFF, 0xFF}, 0x21, std::string(1, '\0')},
      {"only the last four bytes add", 1, 2, {0x00, 0x41, 0x00, 0x42, 0x00, 0x43}, 2, "ABD"},
      {"surrogate pair", 0x30, 0x31, {0xD8, 0x3D, 0xDE, 0x00}, 0x31, "\U0001F601"},
      {"start of range", 0x30, 0x31, {0xD8, 0x3D, 0xDE, 0x00}, 0x30, "\U0001F600"},
      {"below the range", 0x30, 0x31, {0x00, 0x41}, 0x2F, std::nullopt},
      {"above the range", 0x30, 0x31, {0x00, 0x41}, 0x32, std::nullopt},
      {"end below start never matches", 5, 4, {0x00, 0x41}, 5, std::nullopt},
      {"one byte", 0, 3, {0x41}, 2, ""},  // an odd byte decodes to nothing
      {"three bytes", 0, 3, {0x00, 0x00, 0xFE}, 3, std::string("\u0001", 1)},
      {"empty destination", 0, 3, {}, 1, ""},
      {"whole cid space", 0, 0xFFFFFFFF, {0x00, 0x00, 0x00, 0x41}, 0xFFFFFFFF,
       std::string("\u0000\u0040", 2)},
  };
  for (const Case& c : cases) {
    // Each case gets its own map, so one case's range cannot answer another's CID.
    UnicodeMap map;
    map.add_bf_range(c.lo, c.hi, c.dst);
    EXPECT_EQ(map.get_unichr(c.cid), c.text) << c.what;
  }
}

TEST(UnicodeMap, ExplicitEntriesAndTheNoBreakSpaceRule) {
  UnicodeMap map;
  EXPECT_TRUE(map.is_empty());
  map.add_bf_range(0, 10, Bytes{0x00, 0x41});
  map.add_bf_range(5, 20, Bytes{0x00, 0x61});  // the first range holding a CID wins
  EXPECT_FALSE(map.is_empty());
  // CID 6 lies in both ranges and the first answers: 0x41 + 6 = 'G'.
  EXPECT_EQ(map.get_unichr(6), "G");
  // CID 11 lies only in the second range: 0x61 + (11 - 5) = 0x67, 'g'.
  EXPECT_EQ(map.get_unichr(11), "g");

  map.add_cid2unichr(6, "x");  // explicit entries come before every range
  EXPECT_EQ(map.get_unichr(6), "x");

  map.add_cid2unichr(5, " ");
  map.add_cid2unichr(5, "\u00A0");
  // A single space already stored is kept when add_cid2unichr is later given a no-break space.
  EXPECT_EQ(map.get_unichr(5), " ");
  map.add_cid2unichr_bytes(5, Bytes{0x00, 0xA0});
  // add_cid2unichr_bytes replaces the kept space, so the rule holds only for add_cid2unichr.
  EXPECT_EQ(map.get_unichr(5), "\u00A0");
  map.add_cid2unichr(7, "\u00A0");  // nothing to keep: stored
  EXPECT_EQ(map.get_unichr(7), "\u00A0");
  map.add_cid2unichr(8, "  ");
  map.add_cid2unichr(8, "\u00A0");  // only a single space is kept
  EXPECT_EQ(map.get_unichr(8), "\u00A0");
}

// The identity map turns a code point into its UTF-8 text, and gives nothing for surrogates
// (0xD800 to 0xDFFF) and for values above 0x10FFFF.
TEST(UnicodeMap, IdentityAndTheUnion) {
  const IdentityUnicodeMap identity;
  EXPECT_EQ(identity.get_unichr(0x41), "A");
  EXPECT_EQ(identity.get_unichr(0x1F600), "\U0001F600");
  EXPECT_EQ(identity.get_unichr(0xD800), std::nullopt);
  EXPECT_EQ(identity.get_unichr(0xDFFF), std::nullopt);
  EXPECT_EQ(identity.get_unichr(0x110000), std::nullopt);
  EXPECT_EQ(identity.get_unichr(0x10FFFF), "\U0010FFFF");

  UnicodeMap map;
  map.add_cid2unichr(1, "one");
  const DynUnicodeMap dyn(map);
  EXPECT_EQ(dyn.get_unichr(1), "one");
  // A wrapped UnicodeMap does not fall back to the identity mapping for CIDs it lacks.
  EXPECT_EQ(dyn.get_unichr(0x41), std::nullopt);
  ASSERT_NE(dyn.unicode_map_if(), nullptr);
  EXPECT_EQ(DynUnicodeMap(IdentityUnicodeMap{}).get_unichr(0x41), "A");
  // unicode_map_if gives a pointer only when a UnicodeMap is wrapped.
  EXPECT_EQ(DynUnicodeMap(IdentityUnicodeMap{}).unicode_map_if(), nullptr);
}

TEST(JisMap, HiraganaKatakanaAndKanji) {
  const UnicodeMap map = create_jis_unicode_map();
  EXPECT_TRUE(map.ranges.empty());
  EXPECT_FALSE(map.vertical);
  // Three runs of consecutive CIDs: 0x2421 to 0x2473 is 83, 0x2521 to 0x2576 is 86, and 0x3021 to
  // 0x3027 is 7; the CIDs just outside each run give nothing.
  EXPECT_EQ(map.cid2unichr.size(), 83u + 86u + 7u);
  struct Case {
    std::uint32_t cid;
    Text text;
  };
  const Case cases[] = {
      {0x2421, "\u3041"}, {0x2422, "\u3042"}, {0x2473, "\u3093"}, {0x2474, std::nullopt},
      {0x2420, std::nullopt}, {0x2521, "\u30A1"}, {0x2573, "\u30F3"}, {0x2576, "\u30F6"},
      {0x2577, std::nullopt}, {0x3021, "\u4E9C"}, {0x3027, "\u6328"}, {0x3028, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(map.get_unichr(c.cid), c.text) << std::hex << c.cid;
}

}  // namespace
}  // namespace veltrin
