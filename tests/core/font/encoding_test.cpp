/*
 * Checks the Latin encoding table and the maps that EncodingDB::get_encoding builds from it. The
 * table is a name-sorted list of glyph rows, each with four optional one-byte codes. Its
 * per-column code counts equal the map sizes expected here for StandardEncoding, MacRomanEncoding,
 * WinAnsiEncoding and PDFDocEncoding. Differences arrays then overwrite single codes of a base
 * map, resolving glyph names through the glyph list, and through TeX names too when
 * GlyphNaming::Font is given.
 */
#include "core/font/encoding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/font/glyph_list.hpp"
#include "core/font/latin_encoding.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

using Code = std::optional<std::uint8_t>;

// Linear search for an exact name match, giving nullptr when no row has that name.
const LatinEncodingRow* row(std::string_view name) {
  for (const LatinEncodingRow& r : LATIN_ENCODING) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

TEST(LatinEncoding, CountsOrderAndSampleRows) {
  // One set per column, so a code given to two names in the same column shows up as a failed
  // insert.
  std::array<std::set<int>, 4> codes;
  std::array<std::size_t, 4> counts{};
  for (std::size_t i = 0; i < LATIN_ENCODING.size(); ++i) {
    const LatinEncodingRow& r = LATIN_ENCODING[i];
    if (i > 0) {
      EXPECT_LT(LATIN_ENCODING[i - 1].name, r.name);  // byte order, no name twice
    }
    for (std::size_t c = 0; c < 4; ++c) {
      // An empty optional means the glyph has no code in this column and is not counted.
      if (!r.codes[c]) continue;
      ++counts[c];
      EXPECT_TRUE(codes[c].insert(*r.codes[c]).second) << r.name << " column " << c;
    }
  }
  EXPECT_EQ(LATIN_ENCODING.size(), 230u);
  // These counts are the same numbers the BaseEncodings test expects as map sizes: 149 Standard,
  // 208 MacRoman, 217 WinAnsi, 229 PDFDoc.
  EXPECT_EQ(counts, (std::array<std::size_t, 4>{149, 208, 217, 229}));
  EXPECT_EQ(LATIN_ENCODING.front().name, "A");
  EXPECT_EQ(LATIN_ENCODING.back().name, "zero");

  struct Sample {
    const char* name;
    std::array<Code, 4> codes;
  };
  const Code none;
  // Codes are octal literals; for example quoteleft's 0221 is 0x91 and nbspace's 0312 is 0xCA,
  // which BaseEncodings checks again in hex.
  const Sample samples[] = {
      {"quotesingle", {0251, 047, 047, 047}},   {"grave", {0301, 0140, 0140, 0140}},
      {"quoteleft", {0140, 0324, 0221, 0217}},  {"quoteright", {047, 0325, 0222, 0220}},
      {"Euro", {none, none, 0200, 0240}},       {"minus", {none, none, none, 0212}},
      {"currency", {0250, 0333, 0244, 0244}},   {"Lslash", {0350, none, none, 0225}},
      {"bullet", {0267, 0245, 0225, 0200}},     {"mu", {none, 0265, 0265, 0265}},
      {"nbspace", {none, 0312, 0240, none}},    {"space", {040, 040, 040, 040}},
  };
  for (const Sample& s : samples) {
    const LatinEncodingRow* r = row(s.name);
    ASSERT_NE(r, nullptr) << s.name;
    // The whole array is compared, so a code present where the sample says none also fails.
    EXPECT_EQ(r->codes, s.codes) << s.name;
  }
  // With no sfthyphen row, no column maps a soft hyphen, which is why WinAnsi 0xAD reads as none
  // below.
  EXPECT_EQ(row("sfthyphen"), nullptr);
}

TEST(LatinEncoding, NamesAreGlyphsAndPdfDocColumnMatchesTheTextHelper) {
  const GlyphTable& glyphs = glyphname2unicode();
  const auto& pdfdoc = pdfdoc_encoding();
  std::size_t pdfdoc_codes = 0;
  for (const LatinEncodingRow& r : LATIN_ENCODING) {
    // ASSERT stops at the first table name the glyph list lacks, so later rows are not checked.
    auto it = glyphs.find(r.name);
    ASSERT_NE(it, glyphs.end()) << r.name;
    if (auto code = r.code(LatinColumn::PDFDoc)) {
      ++pdfdoc_codes;
      // pdfdoc_encoding() is indexed by the byte code and must give the same value the glyph list
      // gives for the row's name.
      EXPECT_EQ(pdfdoc[*code], it->second) << r.name;
    }
  }
  EXPECT_EQ(pdfdoc_codes, 229u);
}

std::string text_of(const EncodingMap& map, std::uint8_t code) {
  auto it = map.find(code);
  return it == map.end() ? "<none>" : it->second;
}

TEST(GetEncoding, BaseEncodings) {
  const EncodingMap win = EncodingDB::get_encoding("WinAnsiEncoding");
  EXPECT_EQ(win.size(), 217u);
  EXPECT_EQ(text_of(win, 0x80), "\u20AC");
  EXPECT_EQ(text_of(win, 0xA0), "\u00A0");
  EXPECT_EQ(text_of(win, 0x20), " ");
  EXPECT_EQ(text_of(win, 0xAD), "<none>");
  EXPECT_EQ(text_of(win, 0x81), "<none>");
  EXPECT_EQ(text_of(win, 0x7F), "<none>");
  EXPECT_EQ(text_of(win, 0x93), "\u201C");

  const EncodingMap mac = EncodingDB::get_encoding("MacRomanEncoding");
  EXPECT_EQ(mac.size(), 208u);
  EXPECT_EQ(text_of(mac, 0xCA), "\u00A0");
  EXPECT_EQ(text_of(mac, 0xDB), "\u00A4");

  const EncodingMap pdf = EncodingDB::get_encoding("PDFDocEncoding");
  EXPECT_EQ(pdf.size(), 229u);
  EXPECT_EQ(text_of(pdf, 0x18), "\u02D8");
  EXPECT_EQ(text_of(pdf, 0xA0), "\u20AC");

  const EncodingMap standard = EncodingDB::get_encoding("StandardEncoding");
  EXPECT_EQ(standard.size(), 149u);
  EXPECT_EQ(text_of(standard, 0x27), "\u2019");
  EXPECT_EQ(text_of(standard, 0x60), "\u2018");
  EXPECT_EQ(text_of(standard, 0xAE), "\uFB01");
  // Names are matched exactly: wrong case, an empty name, a CMap name or an unsupported encoding
  // all fall back to the standard map.
  for (const char* other : {"", "winansiencoding", "Identity-H", "MacExpertEncoding"}) {
    EXPECT_EQ(EncodingDB::get_encoding(other), standard) << other;
  }
}

TEST(GetEncoding, Differences) {
  auto code = [](std::uint8_t c) { return DiffEntry::code(c); };
  auto name = [](std::string n) { return DiffEntry::name(std::move(n)); };
  const EncodingMap standard = EncodingDB::get_encoding("StandardEncoding");

  // The leading "x" comes before any code; then 65 gets B, 66 tries bogus, and 67 gets D.
  const std::vector<DiffEntry> run = {name("x"), code(65), name("B"), name("bogus"), name("D")};
  EncodingMap map = EncodingDB::get_encoding("StandardEncoding", run);
  EXPECT_EQ(text_of(map, 65), "B");
  EXPECT_EQ(text_of(map, 66), "B");  // "bogus" does not convert: the base stays
  EXPECT_EQ(text_of(map, 67), "D");
  // Size is unchanged because codes 65 to 67 already have entries in the standard map.
  EXPECT_EQ(map.size(), standard.size());

  // After 255 takes "a", "b" would land on 256, beyond one byte; code(0) restarts the run so "c"
  // lands on 0.
  const std::vector<DiffEntry> last = {code(255), name("a"), name("b"), code(0), name("c")};
  map = EncodingDB::get_encoding("StandardEncoding", last);
  EXPECT_EQ(text_of(map, 255), "a");
  EXPECT_EQ(text_of(map, 0), "c");  // "b" fell after 255 and was ignored
  EXPECT_EQ(text_of(map, 1), "<none>");
  // Codes 255 and 0 are absent from the standard map, so the two assignments add exactly two
  // entries.
  EXPECT_EQ(map.size(), standard.size() + 2);

  const std::vector<DiffEntry> names = {code(1), name("f_f_i"), name("uni20AC"), name(".notdef"),
                                        name("A.sc")};
  map = EncodingDB::get_encoding("WinAnsiEncoding", names);
  EXPECT_EQ(text_of(map, 1), "ffi");
  EXPECT_EQ(text_of(map, 2), "\u20AC");
  // .notdef gives no text, and WinAnsi has no code 3 either, so the slot stays empty.
  EXPECT_EQ(text_of(map, 3), "<none>");
  EXPECT_EQ(text_of(map, 4), "A");

  // An empty Differences list leaves the base map as it is.
  EXPECT_EQ(EncodingDB::get_encoding("StandardEncoding", std::vector<DiffEntry>{}), standard);
}

TEST(GetEncoding, FontsAlsoReadTeXGlyphNames) {
  auto code = [](std::uint8_t c) { return DiffEntry::code(c); };
  auto name = [](std::string n) { return DiffEntry::name(std::move(n)); };
  // The run puts prime at 39, uniontext at 40, phi at 41 and bogus at 42.
  const std::vector<DiffEntry> diff = {code(39), name("prime"), name("uniontext"),
                                       name("phi"), name("bogus")};
  // By the glyph list alone, TeX's names do not convert and the base stays.
  const EncodingMap listed = EncodingDB::get_encoding("StandardEncoding", diff);
  EXPECT_EQ(text_of(listed, 39), "\u2019");
  EXPECT_EQ(text_of(listed, 40), "(");
  EXPECT_EQ(text_of(listed, 41), "\u03C6");
  EXPECT_EQ(text_of(listed, 42), "*");
  // A font reads them where the glyph list has no entry, and the list's own names as before.
  const EncodingMap font =
      EncodingDB::get_encoding("StandardEncoding", diff, GlyphNaming::Font);
  EXPECT_EQ(text_of(font, 39), "\u2032");
  EXPECT_EQ(text_of(font, 40), "\u22C3");
  EXPECT_EQ(text_of(font, 41), "\u03C6");
  EXPECT_EQ(text_of(font, 42), "*");
  // All four codes already exist in the standard map, so both namings give maps of the same size.
  EXPECT_EQ(font.size(), listed.size());
}

}  // namespace
}  // namespace veltrin
