// Embedded CMap streams of composite fonts: reading their code space, cidchar, cidrange, usecmap
// and writing mode; cutting codes by the code space; the range index; and ToUnicode text looked
// up by the codes of each CID.
#include "core/font/cmap_stream.hpp"

#include <gtest/gtest.h>

#include <random>

#include "core/font/cid_font.hpp"
#include "core/font/font_spec.hpp"
#include "core/font/tounicode.hpp"
#include "font_dicts.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;

std::vector<std::uint32_t> decode(const CMap& map, const Bytes& bytes) {
  return map.decode(bytes).collect();
}

const std::string kMixed =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "/CMapName /Mixed def /WMode 1 def\n"
    "2 begincodespacerange\n<00> <7F>\n<8140> <9FFC>\nendcodespacerange\n"
    "2 begincidrange\n<20> <7E> 1\n<8140> <817E> 633\nendcidrange\n"
    "2 begincidchar\n<41> 500\n<8150> 7\nendcidchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end\n";

TEST(EmbeddedCMap, ReadsItsSections) {
  auto read = read_embedded_cmap(as_bytes(kMixed));
  ASSERT_TRUE(read);
  const CMap& map = read->map;
  EXPECT_EQ(map.codespace, (std::vector<CodespaceRange>{{{0x00}, {0x7F}},
                                                        {{0x81, 0x40}, {0x9F, 0xFC}}}));
  EXPECT_EQ(map.ranges.size(), 2u);
  EXPECT_EQ(map.lookup_code(Bytes{0x41}), 500u);
  EXPECT_EQ(map.lookup_code(Bytes{0x81, 0x50}), 7u);
  EXPECT_EQ(read->vertical, true);
  EXPECT_FALSE(read->usecmap);

  // The same map written on one line reads alike; usecmap names the map it extends.
  std::string one_line = "/UniJIS-UCS2-H usecmap " + kMixed;
  for (char& c : one_line) {
    if (c == '\n') c = ' ';
  }
  auto again = read_embedded_cmap(as_bytes(one_line));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->map.codespace, map.codespace);
  EXPECT_EQ(again->map.ranges, map.ranges);
  EXPECT_EQ(again->usecmap, "UniJIS-UCS2-H");
}

TEST(EmbeddedCMap, SkipsMalformedEntries) {
  const std::string text =
      "1 begincodespacerange <00> <FFFF> <0000> endcodespacerange\n"  // lengths differ; odd
      "3 begincidchar <41> 5 <42> <43> 6 <44> x <0102030405> 9 endcidchar\n"
      "2 begincidrange <10> <1F> 100 <20> 40 <30> <3F> 200 <50> <50FF> 1 endcidrange\n";
  auto read = read_embedded_cmap(as_bytes(text));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->map.codespace.empty());
  // <42> is followed by a code, not a CID: <43> 6 makes the next entry; "x" is no CID; five
  // bytes are too long for a code.
  EXPECT_EQ(read->map.explicit_mappings().size(), 2u);
  EXPECT_EQ(read->map.lookup_code(Bytes{0x41}), 5u);
  EXPECT_EQ(read->map.lookup_code(Bytes{0x43}), 6u);
  // <20> 40 is no range, the one after it is, and <50> <50FF> has ends of two lengths.
  EXPECT_EQ(read->map.ranges.size(), 2u);

  EXPECT_FALSE(read_embedded_cmap(as_bytes(std::string("begincmap /WMode 1 def endcmap"))));
  EXPECT_FALSE(read_embedded_cmap({}));
}

TEST(EmbeddedCMap, CodeSpaceCutsCodes) {
  auto read = read_embedded_cmap(as_bytes(kMixed));
  ASSERT_TRUE(read);
  const CMap& map = read->map;
  // "A" (explicit 500), "B" (range: 1 + 0x42 - 0x20), 8150 (explicit 7), 8141 (range), a byte
  // outside the code space (skipped alone), a two-byte code in the code space that maps to
  // nothing (skipped whole), then "!".
  EXPECT_EQ(decode(map, Bytes{0x41, 0x42, 0x81, 0x50, 0x81, 0x41, 0xFF, 0x9F, 0x41, 0x21}),
            (std::vector<std::uint32_t>{500, 35, 7, 634, 2}));
  // Without a code space the same entries match longest first.
  CMap longest = map;
  longest.codespace.clear();
  EXPECT_EQ(decode(longest, Bytes{0x81, 0x41, 0x41}), (std::vector<std::uint32_t>{634, 500}));
}

TEST(EmbeddedCMap, RangeIndexAgreesWithTheRanges) {
  std::mt19937 rng(31);
  for (int round = 0; round < 20; ++round) {
    CMap map;
    const int count = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < count; ++i) {
      const std::size_t length = 1 + rng() % 2;
      const std::uint32_t lo = rng() % (length == 1 ? 256 : 700);
      const std::uint32_t hi = lo + rng() % 40 - (rng() % 8 == 0 ? 45 : 0);  // some reversed
      auto bytes = [&](std::uint32_t v) {
        return length == 1 ? Bytes{static_cast<std::uint8_t>(v)}
                           : Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
      };
      if (length == 1 && hi > 255) continue;
      map.add_cid_range(bytes(lo), bytes(hi), rng() % 5000);
    }
    CMap indexed = map;
    indexed.index_ranges();
    ASSERT_TRUE(indexed.range_index);
    for (std::uint32_t v = 0; v < 800; ++v) {
      const Bytes two{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
      EXPECT_EQ(indexed.map_code(two), map.map_code(two)) << v;
      if (v < 256) {
        const Bytes one{static_cast<std::uint8_t>(v)};
        EXPECT_EQ(indexed.map_code(one), map.map_code(one)) << v;
      }
    }
  }
  // Ranges whose ends differ in length keep the general rules: no index.
  CMap uneven;
  uneven.add_cid_range(Bytes{0x10}, Bytes{0x20, 0x00}, 1);
  uneven.index_ranges();
  EXPECT_FALSE(uneven.range_index);
}

TEST(EmbeddedCMap, FontDecodesThroughTheStream) {
  const PDFDict spec = dict({{"Encoding", stream_obj({{"CMapName", name("Mixed")}})}});
  FontInputs inputs;
  inputs.cmap = as_bytes(kMixed);
  // ToUnicode maps codes; the font finds the text of each CID through the codes that decode to
  // it.
  const std::string tounicode =
      "1 beginbfrange\n<20> <7E> <0020>\nendbfrange\n"
      "1 beginbfchar\n<8150> <03B1>\nendbfchar\n";
  inputs.tounicode = as_bytes(tounicode);
  const PDFCIDFont font = PDFCIDFont::build(spec, inputs, true, std::nullopt, nullptr);
  EXPECT_TRUE(font.is_vertical());  // /WMode 1
  ASSERT_NE(font.cmap().cmap_if(), nullptr);
  EXPECT_EQ(font.cmap().cmap_if()->name(), "Mixed");
  const auto cids = font.decode(Bytes{0x48, 0x69, 0x81, 0x50});
  ASSERT_EQ(cids.size(), 3u);
  std::string text;
  for (auto cid : cids) text += font.to_unichr(cid).value_or("?");
  EXPECT_EQ(text, "Hi\u03B1");

  // A stream that maps nothing leaves the map its name gives.
  const std::string nothing = "% nothing here";
  inputs.cmap = as_bytes(nothing);
  const PDFDict named = dict({{"Encoding", stream_obj({{"CMapName", name("UniJIS-UCS2-H")}})}});
  const PDFCIDFont by_name = PDFCIDFont::build(named, inputs, true, std::nullopt, nullptr);
  EXPECT_EQ(by_name.decode(Bytes{0x30, 0x42}), std::vector<std::uint32_t>{0x3042});
}

TEST(EmbeddedCMap, UseCMapOfAPredefinedName) {
  const std::string own =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 begincidchar <0041> 66 endcidchar\n";
  const struct Case {
    const char* what;
    std::string text;
    PDFObject encoding;
    std::vector<std::uint32_t> cids;
  } cases[] = {
      {"usecmap Identity-H", "/Identity-H usecmap\n" + own, stream_obj({}), {66, 0x43}},
      {"UseCMap entry", own, stream_obj({{"UseCMap", name("Identity-H")}}), {66, 0x43}},
      {"a map this code cannot build", "/90msp-RKSJ-H usecmap\n" + own, stream_obj({}), {66}},
      {"usecmap alone", "/OneByteIdentityH usecmap", stream_obj({}), {0, 0x41, 0, 0x43}},
  };
  for (const Case& c : cases) {
    auto map = get_embedded_cmap(dict({{"Encoding", c.encoding}}), as_bytes(c.text));
    ASSERT_TRUE(map) << c.what;
    EXPECT_EQ(decode(*map, Bytes{0x00, 0x41, 0x00, 0x43}), c.cids) << c.what;
  }
  EXPECT_FALSE(get_embedded_cmap(dict({{"Encoding", stream_obj({})}}),
                                 as_bytes(std::string("/Unknown-Map usecmap"))));
  EXPECT_FALSE(get_embedded_cmap(dict({{"Encoding", name("Identity-H")}}), as_bytes(own)));
}

TEST(EmbeddedCMap, ToUnicodeByCid) {
  CMap cmap;
  cmap.codespace = {{{0x00, 0x00}, {0xFF, 0xFF}}};
  cmap.add_cid_range(Bytes{0x00, 0x20}, Bytes{0x00, 0x7E}, 1000);
  cmap.add_code2cid(Bytes{0x01, 0x00}, 1000);  // a second code for CID 1000
  UnicodeMap by_code = parse_tounicode_cmap(as_bytes(std::string(
      "1 beginbfrange\n<0020> <007E> <0020>\nendbfrange\n"
      "2 beginbfchar\n<0100> <0078>\n<0200> <0079>\nendbfchar\n")));
  const UnicodeMap by_cid = unicode_map_by_cid(by_code, cmap);
  EXPECT_EQ(by_cid.get_unichr(1000 + 0x21), "A");
  EXPECT_EQ(by_cid.get_unichr(0x41), std::nullopt);  // keyed by CID now, not by code
  // Explicit entries are taken before ranges, so CID 1000 keeps the text of code 0100.
  EXPECT_EQ(by_cid.get_unichr(1000), "x");
  EXPECT_EQ(by_cid.cid2unichr.size(), 0x7Eu - 0x20u + 1u);  // 0200 decodes to nothing
}

}  // namespace
}  // namespace veltrin
