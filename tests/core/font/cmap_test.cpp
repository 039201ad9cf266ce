/*
 * Checks the CMap types that turn byte strings into CIDs: the CMap of explicit codes and ranges,
 * the two identity maps and the DynCMap union that forwards to whichever it holds, along with the
 * CMapDB name tests. Each decode case runs bytes through decode and gathers the lazy sequence into
 * a vector with decode_all, so every expectation is a plain list of CIDs. Together the cases fix
 * the matching rules: longest code first, explicit codes over ranges, the earliest range over
 * later ones, range ends compared byte by byte as written, and one-byte skipping of anything
 * unmatched.
 */
#include "core/font/cmap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/font/cmap_db.hpp"

namespace veltrin {
namespace {

using Cids = std::vector<std::uint32_t>;

// Works for any map whose decode result can be walked by a range-for, so one helper serves CMap,
// both identity maps and DynCMap.
template <typename Map>
Cids decode_all(const Map& map, const Bytes& bytes) {
  Cids out;
  for (std::uint32_t cid : map.decode(bytes)) out.push_back(cid);
  return out;
}

CMap range_map(Bytes start, Bytes end, std::uint32_t cid_start) {
  CMap map;
  map.add_cid_range(start, end, cid_start);
  return map;
}

TEST(CMapDecode, LongestMatchExplicitCodesAndRanges) {
  // Every two-byte code maps to its own value, so 12 34 gives CID 0x1234; there are no one-byte
  // codes here, so a trailing odd byte matches nothing.
  CMap full = range_map({0x00, 0x00}, {0xFF, 0xFF}, 0);

  CMap mixed;
  mixed.add_code2cid(Bytes{0x81, 0x40}, 5);
  mixed.add_cid_range(Bytes{0x81, 0x40}, Bytes{0x81, 0xFF}, 100);

  // CIDs count up from the start code: FF FF FF FF is 15 past FF FF FF F0, giving 0x10 + 0xF =
  // 0x1F.
  CMap top = range_map({0xFF, 0xFF, 0xFF, 0xF0}, {0xFF, 0xFF, 0xFF, 0xFF}, 0x10);
  // Starting two below the top of uint32 makes 0x12 land at 0xFFFFFFFE + 2, which wraps to 0.
  CMap wraps = range_map({0x10}, {0x20}, 0xFFFFFFFE);

  // Codes of several lengths: the longest that matches wins at each position.
  CMap lengths;
  lengths.add_code2cid(Bytes{0x41}, 1);
  lengths.add_code2cid(Bytes{0x41, 0x42}, 2);
  lengths.add_code2cid(Bytes{0x41, 0x42, 0x43}, 3);
  lengths.add_code2cid(Bytes{0x41, 0x42, 0x43, 0x44}, 4);
  // With 41 42 43 44 45 the four-byte code wins and the lone 45 left over matches nothing, so it
  // is skipped.
  lengths.add_code2cid(Bytes{0x41, 0x42, 0x43, 0x44, 0x45}, 5);  // never matched

  // Overlapping ranges: the earliest added wins; a range whose start lies above its end or
  // whose end is shorter is still compared as written.
  CMap overlap;
  // 0x15 lies in both this range and the next; the first added gives 100 + 5 = 105 rather than
  // 0x15, while 0x05 only fits the second range and gives 5.
  overlap.add_cid_range(Bytes{0x10}, Bytes{0x1F}, 100);
  overlap.add_cid_range(Bytes{0x00}, Bytes{0xFF}, 0);
  // No two-byte code lies between these ends, so 30 00 decodes one byte at a time through 00-FF as
  // 0x30 and then 0.
  overlap.add_cid_range(Bytes{0x30, 0x00}, Bytes{0x30}, 500);       // end shorter: 30 00 > 30
  // 40 00 lies between 40 00 and 40 00 01 byte by byte, so it matches as a two-byte code at offset
  // 0, giving 700 ahead of the one-byte 00-FF range.
  overlap.add_cid_range(Bytes{0x40, 0x00}, Bytes{0x40, 0x00, 0x01}, 700);
  CMap later_wins;
  // The second add for code 41 overwrites this one, so 41 decodes to 9.
  later_wins.add_code2cid(Bytes{0x41}, 1);
  later_wins.add_code2cid(Bytes{0x41}, 9);

  struct Case {
    const char* what;
    const CMap* map;
    Bytes bytes;
    Cids cids;
  };
  CMap empty;
  const Case cases[] = {
      {"empty input", &full, {}, {}},
      {"empty map", &empty, {0x41, 0x42}, {}},
      {"odd byte skipped", &full, {0x12, 0x34, 0x56}, {0x1234}},
      {"explicit over range", &mixed, {0x81, 0x40}, {5}},
      {"range", &mixed, {0x81, 0x41}, {101}},
      {"unmatched bytes skipped", &mixed, {0x01, 0x81, 0x41, 0x02}, {101}},
      {"resync after an unmatched byte", &mixed, {0x80, 0x81, 0x42}, {102}},
      {"four-byte range", &top, {0xFF, 0xFF, 0xFF, 0xFF}, {0x1F}},
      {"cid wraps", &wraps, {0x10, 0x11, 0x12}, {0xFFFFFFFE, 0xFFFFFFFF, 0}},
      {"longest first", &lengths, {0x41, 0x42, 0x43, 0x44, 0x45}, {4}},
      {"shorter at the end", &lengths, {0x41, 0x42, 0x43, 0x41, 0x42}, {3, 2}},
      {"earliest range wins", &overlap, {0x15, 0x05}, {105, 5}},
      {"end shorter than start", &overlap, {0x30, 0x00}, {0x30, 0}},
      {"end longer than start", &overlap, {0x40, 0x00}, {700}},
      {"later addition replaces", &later_wins, {0x41}, {9}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(*c.map, c.bytes), c.cids) << c.what;
}

TEST(CMapDecode, IdentityMaps) {
  // The two-byte identity reads big-endian pairs and drops an odd last byte; the byte identity
  // gives one CID per byte.
  EXPECT_EQ(decode_all(IdentityCMap{}, {0x01, 0x02, 0x03}), (Cids{0x0102}));
  EXPECT_EQ(decode_all(IdentityCMapByte{}, {0x01, 0x02, 0x03}), (Cids{1, 2, 3}));
  EXPECT_EQ(decode_all(IdentityCMap{}, {}), Cids{});
  EXPECT_EQ(decode_all(IdentityCMapByte{}, {}), Cids{});

  // The union forwards to its variant.
  const Bytes bytes{0x00, 0x41, 0x00};
  // The same three bytes through the union: pairs give 0x41 and drop the last 00, single bytes
  // give three CIDs, and the range adds 7 to each byte, so 0x41 becomes 0x48.
  EXPECT_EQ(decode_all(DynCMap(IdentityCMap{true}), bytes), (Cids{0x41}));
  EXPECT_EQ(decode_all(DynCMap(IdentityCMapByte{}), bytes), (Cids{0, 0x41, 0}));
  EXPECT_EQ(decode_all(DynCMap(range_map({0x00}, {0xFF}, 7)), bytes), (Cids{7, 0x48, 7}));
  EXPECT_EQ(DynCMap(IdentityCMap{true}).decode(bytes).collect(), (Cids{0x41}));
  EXPECT_TRUE(DynCMap(IdentityCMap{true}).is_vertical());
  EXPECT_FALSE(DynCMap(IdentityCMapByte{}).is_vertical());
  CMap vertical;
  vertical.set_vertical(true);
  EXPECT_TRUE(DynCMap(vertical).is_vertical());
  EXPECT_FALSE(DynCMap().is_vertical());
}

TEST(CMapDecode, NothingIsDecodedBeforeItIsAskedFor) {
  CMap map = range_map({0x00}, {0xFF}, 0);
  const Bytes bytes{1, 2, 3};  // borrowed by the sequence
  auto seq = map.decode(bytes);
  // decode only hands back a sequence: next pulls one CID, collect drains just what is left, and
  // after that the sequence yields nothing.
  EXPECT_EQ(seq.next(), 1u);
  EXPECT_EQ(seq.collect(), (Cids{2, 3}));
  EXPECT_EQ(seq.next(), std::nullopt);
}

TEST(CMapData, NameRangesAndExplicitMappings) {
  CMap map;
  EXPECT_EQ(map.name(), std::nullopt);
  // name() reads the CMapName attribute and stays empty until it is set.
  map.attrs["CMapName"] = "Adobe-Japan1-UCS2";
  EXPECT_EQ(map.name(), "Adobe-Japan1-UCS2");

  map.add_code2cid(Bytes{0x81, 0x40, 0x41}, 3);
  map.add_code2cid(Bytes{0x81, 0x40}, 2);
  map.add_code2cid(Bytes{0x41}, 1);
  // Mappings come back ordered by their bytes, not by when they were added: 41, then 81 40, then
  // 81 40 41.
  const auto mappings = map.explicit_mappings();
  ASSERT_EQ(mappings.size(), 3u);
  EXPECT_EQ(mappings[0], (std::pair<Bytes, std::uint32_t>{{0x41}, 1}));
  EXPECT_EQ(mappings[1], (std::pair<Bytes, std::uint32_t>{{0x81, 0x40}, 2}));
  EXPECT_EQ(mappings[2], (std::pair<Bytes, std::uint32_t>{{0x81, 0x40, 0x41}, 3}));

  map.add_cid_range(Bytes{0x20}, Bytes{0x10, 0x00}, 9);  // kept as given
  map.add_cid_range(Bytes{0x00, 0x00}, Bytes{0x00, 0xFF}, 1);
  // range_entries keeps the order of insertion and each end exactly as passed, even a start that
  // lies above its end.
  EXPECT_EQ(map.range_entries(), (std::vector<CidRange>{{{0x20}, {0x10, 0x00}, 9},
                                                       {{0x00, 0x00}, {0x00, 0xFF}, 1}}));
  // Bytes are read big-endian.
  EXPECT_EQ(CMap::bytes_to_u32(Bytes{0x12, 0x34, 0x56, 0x78}), 0x12345678u);
  EXPECT_EQ(map.lookup_code(Bytes{0x81, 0x40, 0x41}), 3u);
  // 81 41 has no explicit entry and lies in neither range when compared byte by byte.
  EXPECT_EQ(map.lookup_code(Bytes{0x81, 0x41}), std::nullopt);
}

TEST(CMapDB, NameTests) {
  struct Case {
    std::string name;
    bool vertical, identity, identity_byte, cjk;
  };
  const Case cases[] = {
      {"Identity-H", false, true, false, false},
      {"Identity-V", true, true, false, false},
      {"DLIdent-H", false, true, false, false},
      {"DLIdent-V", true, true, false, false},
      {"OneByteIdentityH", false, false, true, false},
      {"OneByteIdentityV", true, false, true, false},
      {"H", false, false, false, true},
      {"V", true, false, false, true},
      {"UniJIS-UCS2-H", false, false, false, true},
      {"90ms-RKSJ-V", true, false, false, true},
      {"KSCms-UHC-H", false, false, false, true},
      {"90msp-RKSJ-H", false, false, false, false},  // predefined, but not listed
      {"", false, false, false, false},
      {"identity-h", false, false, false, false},
      {"uniJIS-UCS2-H", false, false, false, false},
      {"xUniJIS-UCS2-H", false, false, false, false},
      {"UniJIS-UCS2-H ", false, false, false, false},
      {" Identity-H", false, false, false, false},
      {"Identity-Hx", false, false, false, false},
      {"OneByteIdentityHV", true, false, false, false},
  };
  // Names are matched exactly: a change of case, an extra leading letter, a space or a suffix
  // fails every test. Across these cases, vertical holds for just the names that end in V.
  for (const Case& c : cases) {
    EXPECT_EQ(CMapDB::is_vertical(c.name), c.vertical) << c.name;
    EXPECT_EQ(CMapDB::is_identity_cmap(c.name), c.identity) << c.name;
    EXPECT_EQ(CMapDB::is_identity_cmap_byte(c.name), c.identity_byte) << c.name;
    EXPECT_EQ(CMapDB::is_cjk_2byte_cmap(c.name), c.cjk) << c.name;
  }
  const char* listed[] = {
      "H", "V", "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniJIS-UCS2-H", "UniJIS-UCS2-V",
      "90ms-RKSJ-H", "90ms-RKSJ-V", "90pv-RKSJ-H", "90pv-RKSJ-V", "EUC-H", "EUC-V", "GBK-EUC-H",
      "GBK-EUC-V", "UniGB-UTF16-H", "UniGB-UTF16-V", "UniGB-UCS2-H", "UniGB-UCS2-V", "B5pc-H",
      "B5pc-V", "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniKS-UTF16-H", "UniKS-UTF16-V",
      "KSCms-UHC-H", "KSCms-UHC-V"};
  for (const char* name : listed) {
    EXPECT_TRUE(CMapDB::is_cjk_2byte_cmap(name)) << name;
    // The listed maps whose codes are Unicode code units are exactly the "Uni" ones.
    EXPECT_EQ(CMapDB::is_unicode_cmap(name), std::string_view(name).starts_with("Uni")) << name;
  }
  EXPECT_FALSE(CMapDB::is_unicode_cmap("UniJIS-UCS2-HW-H"));  // not listed: decodes nothing
  EXPECT_FALSE(CMapDB::is_unicode_cmap("Identity-H"));
}

}  // namespace
}  // namespace veltrin
