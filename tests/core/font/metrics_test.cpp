/*
 * Checks the built-in font metrics: get_font_metrics finds a font by its exact name and returns a
 * pointer to its ascent, descent and width data, or null for any name it does not list. The first
 * test walks 26 names, both standard fonts and comma-styled aliases, and compares each against the
 * font whose widths it should share. The second test reads single widths through the width helper,
 * then checks the size of each width set and its coverage of the Latin encoding through the
 * glyph-name table.
 */
#include "core/font/metrics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/font/glyph_list.hpp"
#include "core/font/latin_encoding.hpp"

namespace veltrin {
namespace {

// Returns nullopt both for an unknown font name and for a font that has no width for the key, so a
// row can expect absence without saying which one applies.
std::optional<std::uint32_t> width(std::string_view font, char32_t key) {
  const FontMetrics* m = get_font_metrics(font);
  if (m == nullptr) return std::nullopt;
  auto it = m->widths.find(key);
  if (it == m->widths.end()) return std::nullopt;
  return it->second;
}

TEST(FontMetrics, NamesAscentsAndDescents) {
  struct Case {
    const char* name;
    const char* widths_of;
    double ascent, descent;
  };
  const Case cases[] = {
      {"Courier", "Courier", 627, -194},
      {"Courier-Bold", "Courier", 627, -194},
      {"Courier-BoldOblique", "Courier", 627, -194},
      {"Courier-Oblique", "Courier", 627, -194},
      {"Helvetica", "Helvetica", 718, -207},
      {"Helvetica-Oblique", "Helvetica", 718, -207},
      {"Helvetica-Bold", "Helvetica-Bold", 718, -207},
      {"Helvetica-BoldOblique", "Helvetica-Bold", 718, -207},
      {"Times-Roman", "Times-Roman", 683, -217},
      {"Times-Bold", "Times-Bold", 683, -217},
      {"Times-Italic", "Times-Italic", 683, -217},
      {"Times-BoldItalic", "Times-BoldItalic", 683, -217},
      {"Symbol", "Symbol", 0, 0},
      {"ZapfDingbats", "ZapfDingbats", 0, 0},
      {"Arial", "Helvetica", 718, -207},
      {"Arial,Italic", "Helvetica", 718, -207},
      {"Arial,Bold", "Helvetica-Bold", 718, -207},
      {"Arial,BoldItalic", "Helvetica-Bold", 718, -207},
      {"CourierNew", "Courier", 627, -194},
      {"CourierNew,Italic", "Courier", 627, -194},
      {"CourierNew,Bold", "Courier", 627, -194},
      {"CourierNew,BoldItalic", "Courier", 627, -194},
      {"TimesNewRoman", "Times-Roman", 683, -217},
      {"TimesNewRoman,Italic", "Times-Italic", 683, -217},
      {"TimesNewRoman,Bold", "Times-Bold", 683, -217},
      {"TimesNewRoman,BoldItalic", "Times-BoldItalic", 683, -217},
  };
  // The table holds exactly the 26 names listed in cases, so an extra alias or a missing font
  // fails here before the loop runs.
  EXPECT_EQ(font_metrics().size(), 26u);
  for (const Case& c : cases) {
    const FontMetrics* m = get_font_metrics(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->ascent, c.ascent) << c.name;
    EXPECT_EQ(m->descent, c.descent) << c.name;
    // Width sets are shared between names: all four Courier styles and every CourierNew variant
    // compare equal to plain Courier, while Times and TimesNewRoman keep one set per style.
    EXPECT_EQ(m->widths, get_font_metrics(c.widths_of)->widths) << c.name;
  }
  // Distinct sets really differ.
  EXPECT_NE(get_font_metrics("Times-Bold")->widths, get_font_metrics("Times-Roman")->widths);
  // Lookup is exact. A different case, surrounding spaces, a subset prefix, a hyphenated style
  // suffix and a comma style on a standard name all miss, even though a comma style on an alias
  // such as Arial,Bold is found.
  for (const char* other : {"helvetica", "Helvetica ", " Helvetica", "ABCDEF+Helvetica",
                            "Arial-BoldMT", "Times", "", "Helvetica,Bold"}) {
    EXPECT_EQ(get_font_metrics(other), nullptr) << other;
  }
  // The pointers are equal, so two lookups of one name return the same object.
  EXPECT_EQ(get_font_metrics("Helvetica"), get_font_metrics("Helvetica"));  // one table
}

TEST(FontMetrics, WidthSets) {
  struct Row {
    const char* font;
    char32_t key;
    std::optional<std::uint32_t> width;
  };
  // Keys are code points, but the ZapfDingbats rows use small numbers such as 1, 32 and 206. In
  // that set, 0, 80, 113, 116 and 207 have no width.
  const Row rows[] = {
      {"Helvetica", U' ', 278},           {"Helvetica", U'A', 667},
      {"Helvetica", U'i', 222},           {"Helvetica", U'\u2206', 612},
      {"Helvetica", U'\uF6C3', 250},      {"Helvetica-Bold", U'!', 333},
      {"Times-Roman", U' ', 250},         {"Times-Roman", U'A', 722},
      {"Times-Roman", U'"', 408},         {"Times-Bold", U'%', 1000},
      {"Times-BoldItalic", U'!', 389},    {"Times-Italic", U'"', 420},
      {"Symbol", U' ', 250},              {"Symbol", U'\u03B1', 631},
      {"Symbol", U'\u2126', 768},         {"Symbol", U'\u20AC', 750},
      {"Symbol", U'\uF8FF', 790},         {"ZapfDingbats", 1, 974},
      {"ZapfDingbats", 2, 961},           {"ZapfDingbats", 32, 790},
      {"ZapfDingbats", 206, 410},         {"ZapfDingbats", 80, std::nullopt},
      {"ZapfDingbats", 113, std::nullopt}, {"ZapfDingbats", 116, std::nullopt},
      {"ZapfDingbats", 0, std::nullopt},  {"ZapfDingbats", 207, std::nullopt},
      {"Helvetica", U'\u20AC', std::nullopt}, {"Helvetica", U'\u00A0', std::nullopt},
      {"Helvetica", U'\u00AD', std::nullopt}, {"Times-Roman", U'\u20AC', std::nullopt},
      {"Helvetica", U'\u0219', 500},      {"Courier-Bold", U'\u0141', 600},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(width(r.font, r.key), r.width) << r.font << " " << std::hex << unsigned(r.key);
  }

  EXPECT_EQ(get_font_metrics("Symbol")->widths.size(), 190u);
  EXPECT_EQ(get_font_metrics("ZapfDingbats")->widths.size(), 201u);
  const GlyphTable& glyphs = glyphname2unicode();
  for (const char* font : {"Courier", "Helvetica", "Helvetica-Bold", "Times-Roman", "Times-Bold",
                           "Times-Italic", "Times-BoldItalic"}) {
    const FontMetrics* m = get_font_metrics(font);
    // Each of these seven sets has 314 entries, and every Latin encoding name, resolved through
    // the glyph list, must be among them.
    EXPECT_EQ(m->widths.size(), 314u) << font;
    // Every Latin character but Euro and the no-break space has a width.
    for (const LatinEncodingRow& row : LATIN_ENCODING) {
      // Euro and nbspace are skipped because these sets have no width for them, as the U+20AC and
      // U+00A0 rows above expect.
      if (row.name == "Euro" || row.name == "nbspace") continue;
      EXPECT_TRUE(m->widths.contains(glyphs.at(row.name))) << font << " " << row.name;
    }
  }
  // Every width in the shared Courier set is 600.
  for (const auto& [ch, w] : get_font_metrics("Courier-Bold")->widths) EXPECT_EQ(w, 600u);
}

}  // namespace
}  // namespace veltrin
