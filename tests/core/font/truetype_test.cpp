/*
 * Checks create_unicode_map_from_ttf and TrueTypeFont, which read a TrueType table directory and
 * its cmap subtables into a map from glyph index to text. Fonts are built with make_font and
 * format4 from the test support and with the local format0 and format2 helpers, then some are
 * damaged in place with set16 at fixed offsets. The tests cover the directory, subtable formats 0,
 * 2 and 4, which encoding records are read, and the error kind for missing or cut-off data. They
 * also cover every truncation and random damage, the work bound against hostile fonts, and one
 * installed font.
 */
#include "core/font/truetype.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/ttf_builder.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;

using Kind = TrueTypeFontError::Kind;
using Text = std::optional<std::string>;

// Writes v big-endian into the two existing bytes at pos without growing b.
void set16(Bytes& b, std::size_t pos, std::uint32_t v) {
  b[pos] = static_cast<std::uint8_t>(v >> 8);
  b[pos + 1] = static_cast<std::uint8_t>(v);
}

// Builds a format 0 subtable: format, length 262 (6 header bytes plus 256 one-byte glyph ids) and
// language, then one glyph per code 0 to 255. Codes past the end of glyphs get glyph 0.
Bytes format0(const std::vector<std::uint8_t>& glyphs) {
  Bytes b;
  put16(b, 0);
  put16(b, 262);
  put16(b, 0);
  for (int k = 0; k < 256; ++k) b.push_back(k < int(glyphs.size()) ? glyphs[k] : 0);
  return b;
}

// One format 2 subheader: the first low byte covered, the delta added to non-zero glyph ids, and
// the glyph ids for consecutive low bytes.
struct SubHeader {
  std::uint16_t first_code;
  std::int16_t delta;
  std::vector<std::uint16_t> glyphs;
};

// `keys` maps a high byte to a subheader index (subheader 0 serves the one-byte codes).
Bytes format2(const std::vector<std::pair<int, int>>& keys, const std::vector<SubHeader>& subs) {
  Bytes b;
  put16(b, 2);
  put16(b, 0);
  put16(b, 0);
  // Each key holds 8 times its subheader index, which is the byte offset of that 8-byte subheader;
  // unlisted high bytes keep 0.
  std::vector<std::uint16_t> key(256, 0);
  for (auto [high, index] : keys) key[high] = static_cast<std::uint16_t>(8 * index);
  for (std::uint16_t k : key) put16(b, k);
  const std::size_t headers = b.size();
  std::size_t glyph_pos = headers + 8 * subs.size();
  for (std::size_t i = 0; i < subs.size(); ++i) {
    put16(b, subs[i].first_code);
    put16(b, subs[i].glyphs.size());
    put16(b, static_cast<std::uint16_t>(subs[i].delta));
    // idRangeOffset counts from this field's own position, headers + 8*i + 6, to the subheader's
    // first glyph id. With two subheaders, subheader 0 gets 16 - 6 = 10.
    put16(b, glyph_pos - (headers + 8 * i + 6));
    glyph_pos += 2 * subs[i].glyphs.size();
  }
  for (const SubHeader& s : subs) {
    for (std::uint16_t g : s.glyphs) put16(b, g);
  }
  return b;
}

// Codes 0x20 to 0x7E map to code - 29, so space is glyph 3, 'A' glyph 36 and '~' glyph 97. The
// 0xFFFF segment's delta of 1 wraps to glyph 0, which reads back as U+FFFF.
Bytes ascii_font() {
  return make_font({format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})}, {{3, 1, 0}});
}

TEST(TrueType, Directory) {
  // Fewer than the 12 bytes of the directory header is an IoError, while 12 zero bytes parse but
  // list no tables and so find no cmap.
  auto short_data = create_unicode_map_from_ttf(Bytes(11, 0));
  ASSERT_FALSE(short_data);
  EXPECT_EQ(short_data.error().kind(), Kind::IoError);
  EXPECT_EQ(short_data.error().text(), "failed to fill whole buffer");

  auto no_tables = create_unicode_map_from_ttf(Bytes(12, 0));
  ASSERT_FALSE(no_tables);
  EXPECT_EQ(no_tables.error().kind(), Kind::CMapNotFound);

  // Claiming 300 tables keeps the two complete records; 'cmap' is among them.
  Bytes font = ascii_font();
  // Offset 4 is the directory's table count.
  set16(font, 4, 300);
  auto claimed = TrueTypeFont::create(font);
  ASSERT_TRUE(claimed);
  EXPECT_TRUE(claimed->tables().contains(0x68656164));
  EXPECT_TRUE(claimed->tables().contains(0x636D6170));
  auto map = claimed->create_unicode_map();
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->get_unichr(3), " ");
}

TEST(TrueType, Subtables) {
  struct Case {
    const char* what;
    Bytes font;
    std::vector<std::pair<std::uint32_t, Text>> expect;
  };
  // In the format 2 case, code 0x8240 gives glyph 1 + 10 = 11 and 0x8242 gives glyph 5 + 10 = 15,
  // while the 0 at 0x8241 stays glyph 0. Subheader 2 turns 0x8301 into glyph 7 - 1 = 6, and
  // subheader 0 maps the one-byte codes 0x20 and 0x21 to glyphs 3 and 4.
  const Case cases[] = {
      {"format 4 with deltas", ascii_font(),
       {{3, " "}, {97, "~"}, {36, "A"}, {0, "\uFFFF"}, {98, std::nullopt}}},
      {"format 4 glyph array, 0 stays glyph 0",
       make_font({format4({{0x41, 0x43, 5, {10, 0, 20}}, {0xFFFF, 0xFFFF, 0, {}}})}, {{3, 1, 0}}),
       {{15, "A"}, {25, "C"}, {0, "B"}, {5, std::nullopt}}},
      {"format 4 segment with start above end",
       make_font({format4({{0x50, 0x40, 0, {}}, {0x41, 0x41, 1, {}}})}, {{0, 3, 0}}),
       {{0x42, "A"}, {0x40, std::nullopt}, {0x50, std::nullopt}}},
      {"format 4 delta wraps", make_font({format4({{0x41, 0x41, -0x42, {}}})}, {{3, 10, 0}}),
       {{0xFFFF, "A"}}},
      {"format 0", make_font({format0({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4})},
                             {{0, 0, 0}}),
       {{3, " "}, {4, "!"}, {0, std::string(1, '\0')}}},
      {"format 2",
       make_font({format2({{0x81, 1}, {0x82, 1}, {0x83, 2}},
                          {{0x20, 0, {3, 4}}, {0x40, 10, {1, 0, 5}}, {0x00, -1, {0, 7}}})},
                 {{3, 1, 0}}),
       // 0x81 and 0x82 both name subheader 1: the last high byte wins.
       {{3, " "}, {4, "!"}, {11, "\u8240"}, {15, "\u8242"}, {0, "\u8241"}, {6, "\u8301"}}},
      {"lowest code names a glyph",
       make_font({format4({{0x61, 0x61, -0x60, {}}, {0x41, 0x41, -0x40, {}}})}, {{3, 1, 0}}),
       {{1, "A"}}},
      {"space and no-break space",
       make_font({format4({{0xA0, 0xA0, -0x9F, {}}, {0x20, 0x20, -0x1F, {}}})}, {{3, 1, 0}}),
       {{1, " "}}},
      {"a later subtable replaces a code's glyph",
       make_font({format0(std::vector<std::uint8_t>(0x42, 0)), format4({{0x41, 0x41, -0x3B, {}}})},
                 {{3, 1, 0}, {3, 1, 1}}),
       {{6, "A"}, {0, std::string(1, '\0')}}},
      {"other platforms and formats are skipped",
       make_font({format0({}), format4({{0x41, 0x41, 1, {}}}), Bytes{0, 6, 0, 0, 0, 0}},
                 {{1, 0, 0}, {3, 0, 0}, {3, 1, 1}, {3, 10, 2}}),
       {{0x42, "A"}, {0, std::nullopt}}},
  };
  for (const Case& c : cases) {
    auto map = create_unicode_map_from_ttf(c.font);
    ASSERT_TRUE(map) << c.what << ": " << map.error().text();
    for (const auto& [glyph, text] : c.expect) {
      EXPECT_EQ(map->get_unichr(glyph), text) << c.what << ", glyph " << glyph;
    }
  }
}

TEST(TrueType, Failures) {
  struct Case {
    const char* what;
    Bytes font;
    Kind kind;
  };
  Bytes bad_array = format4({{0x41, 0x41, 0, {7}}});
  set16(bad_array, bad_array.size() - 4, 0xFFFF);  // idRangeOffset far past the end
  Bytes no_cmap = ascii_font();
  no_cmap[12 + 16] = 'X';  // the 'cmap' tag renamed
  Bytes far_subtable = ascii_font();
  for (int i = 0; i < 4; ++i) far_subtable[44 + 8 + i] = 0xFF;  // subtable offset 0xFFFFFFFF
  Bytes far_cmap = ascii_font();
  for (int i = 0; i < 4; ++i) far_cmap[12 + 16 + 8 + i] = 0xFF;  // table offset 0xFFFFFFFF
  Bytes many_records = ascii_font();
  // With the cmap table at offset 44, as the two edits above assume, 44 + 2 is its count of
  // encoding records, and 5000 records run past the data.
  set16(many_records, 44 + 2, 5000);
  const Case cases[] = {
      {"only a Macintosh subtable", make_font({format0({1, 2})}, {{1, 0, 0}}), Kind::CMapNotFound},
      {"only format 6", make_font({Bytes{0, 6, 0, 0, 0, 0}}, {{3, 1, 0}}), Kind::CMapNotFound},
      {"only format 12", make_font({Bytes{0, 12, 0, 0, 0, 0}}, {{0, 4, 0}}), Kind::CMapNotFound},
      {"no records", make_font({}, {}), Kind::CMapNotFound},
      {"no cmap table", no_cmap, Kind::CMapNotFound},
      {"glyph array past the end, after a good subtable",
       make_font({format0({1, 2, 3}), bad_array}, {{3, 1, 0}, {3, 1, 1}}), Kind::IoError},
      {"subtable offset past the end", far_subtable, Kind::IoError},
      {"cmap offset past the end", far_cmap, Kind::IoError},
      {"records cut off", many_records, Kind::IoError},
      {"format 0 cut off", make_font({Bytes{0, 0, 0, 0, 0, 0, 1, 2}}, {{3, 1, 0}}), Kind::IoError},
      {"format 2 keys cut off", make_font({Bytes{0, 2, 0, 0, 0, 0, 1}}, {{3, 1, 0}}),
       Kind::IoError},
      {"format 4 header cut off", make_font({Bytes{0, 4, 0, 0, 0, 0, 0, 2}}, {{3, 1, 0}}),
       Kind::IoError},
  };
  // Each case returns an error, not an empty map. Unread formats or platforms give CMapNotFound,
  // and data cut short gives IoError even after a good subtable has been read.
  for (const Case& c : cases) {
    auto map = create_unicode_map_from_ttf(c.font);
    ASSERT_FALSE(map) << c.what;
    EXPECT_EQ(map.error().kind(), c.kind) << c.what;
  }
}

TEST(TrueType, EveryPrefixAndRandomDamageGiveAMapOrAnError) {
  const Bytes font = make_font(
      {format4({{0x20, 0x7E, -29, {}}, {0x80, 0x82, 0, {9, 0, 11}}, {0xFFFF, 0xFFFF, 1, {}}}),
       format2({{0x81, 1}}, {{0x20, 0, {3}}, {0x40, 0, {1, 2}}}), format0({1, 2, 3})},
      {{3, 1, 0}, {0, 3, 1}, {3, 10, 2}});
  ASSERT_TRUE(create_unicode_map_from_ttf(font));
  // A prefix may fail, but never with InvalidFormat, the kind the hostile fonts below produce.
  for (std::size_t n = 0; n < font.size(); ++n) {
    auto map = create_unicode_map_from_ttf(ByteView(font).first(n));
    if (!map) {
      EXPECT_NE(map.error().kind(), Kind::InvalidFormat) << n;
    }
  }
  std::mt19937 rng(3);
  // Seed 3 fixes the 2000 damaged copies, each with four random bytes overwritten; the test only
  // checks that each call returns.
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = font;
    for (int i = 0; i < 4; ++i) damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
    (void)create_unicode_map_from_ttf(damaged);
  }
}

TEST(TrueType, HostileFontsStayBounded) {
  // 1 MB of encoding records that all name one format 4 subtable whose segments each cover
  // every code.
  std::vector<Segment> full(64, Segment{0x0000, 0xFFFE, 1, {}});
  // Each read of this subtable covers 64 × 65,535 = 4,194,240 codes, and 120,000 records name it.
  std::vector<Record> records(120'000, Record{3, 1, 0});
  const Bytes shared = make_font({format4(full)}, records);
  ASSERT_GT(shared.size(), 900'000u);

  // Format 2 with 8192 subheaders of 65535 entries each, all glyph values reading zeros.
  Bytes wide = format2({{0xFF, 8191}}, {});
  set16(wide, 6 + 2 * 0xFF, 8 * 8191);
  // 8192 subheaders with first code 0, 0xFFFF entries, delta 0 and idRangeOffset 0, so each
  // subheader's glyph ids start at its own offset field. The 200,000 zero bytes after them keep
  // those 131,070-byte reads inside the data.
  for (int i = 0; i < 8192; ++i) {
    put16(wide, 0);
    put16(wide, 0xFFFF);
    put16(wide, 0);
    put16(wide, 0);
  }
  wide.resize(wide.size() + 200'000, 0);
  const Bytes subheaders = make_font({wide}, {{3, 1, 0}});

  for (const Bytes* font : {&shared, &subheaders}) {
    const auto start = std::chrono::steady_clock::now();
    auto map = create_unicode_map_from_ttf(*font);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Both fonts end with InvalidFormat rather than a map, and the clock check shows they end
    // early.
    ASSERT_FALSE(map);
    EXPECT_EQ(map.error().kind(), Kind::InvalidFormat);
    EXPECT_LT(elapsed, std::chrono::seconds(10));  // about a second or less, even sanitized
  }

  // Work below the bound is done: 15 records of one full segment each (983,025 codes).
  const Bytes under = make_font({format4({{0x0000, 0xFFFE, 1, {}}})},
                                std::vector<Record>(15, Record{3, 1, 0}));
  // Glyph id = code + 1, so code 0x41 is glyph 0x42 and reads back as "A".
  auto map = create_unicode_map_from_ttf(under);
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->get_unichr(0x42), "A");
}

// A real font from a Debian package that scripts/setup installs (python-matplotlib-data).
TEST(TrueType, RealFont) {
  std::ifstream in("/usr/share/matplotlib/mpl-data/fonts/ttf/DejaVuSans.ttf", std::ios::binary);
  const Bytes font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(font.size(), 100'000u);
  auto map = create_unicode_map_from_ttf(font);
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_GT(map->cid2unichr.size(), 3000u);
  std::size_t letters = 0;
  for (const auto& [glyph, text] : map->cid2unichr) {
    // Glyph ids in these cmap formats are 16-bit, so every key stays below 65536.
    EXPECT_LT(glyph, 65536u);
    // Counts glyphs whose whole text is one ASCII capital; exactly 26 are expected.
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') ++letters;
  }
  EXPECT_EQ(letters, 26u);
}

}  // namespace
}  // namespace veltrin
