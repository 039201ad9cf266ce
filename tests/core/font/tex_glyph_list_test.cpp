// TeX's glyph names: a fallback behind the Adobe Glyph List for the text of a font's glyph names.
#include "core/font/tex_glyph_list.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/font/glyph_list.hpp"

namespace veltrin {
namespace {

TEST(TexGlyphList, TableShape) {
  const auto table = tex_glyph_list_data::names();
  ASSERT_FALSE(table.empty());
  const GlyphTable& listed = glyphname2unicode();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Sorted without repeats, which the lookup's binary search relies on.
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    // A fallback only: the glyph list's own names never reach it.
    EXPECT_FALSE(listed.contains(table[i].name)) << table[i].name;
    EXPECT_FALSE(table[i].text.empty()) << table[i].name;
    EXPECT_EQ(tex_glyph_text(table[i].name), table[i].text);
  }
}

TEST(TexGlyphList, Lookup) {
  const struct Case {
    const char* name;
    std::optional<std::string_view> text;
  } cases[] = {
      {"prime", "\u2032"},
      {"negationslash", "\u0338"},  // a combining character alone, as TeX's list gives it
      {"rho1", "\u03F1"},
      {"mapsto", "\u21A6"},
      {"parenleftbig", "("},  // a big delimiter is still its delimiter
      {"bracerightBigg", "}"},
      {"angbracketleftbigg", "\u27E8"},
      {"summationdisplay", "\u2211"},
      {"uniontext", "\u22C3"},  // the n-ary union, not the binary one
      {"vextendsingle", "|"},
      {"radicalbt", "\u221A"},
      {"bracehtipdownleft", std::nullopt},  // a piece that draws only a curl
      {"A", std::nullopt},                  // the glyph list's
      {"Prime", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tex_glyph_text(c.name), c.text) << c.name;
}

TEST(FontGlyphText, GlyphListFirstThenTeX) {
  const struct Case {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"A", "A"},
      {"phi", "\u03C6"},  // the glyph list's value, although TeX's list reads it otherwise
      {"uni2200", "\u2200"},
      {"prime", "\u2032"},
      {"prime.alt", "\u2032"},
      {"f_prime", "f\u2032"},
      {"prime_prime", "\u2032\u2032"},
      {"parenleftbig.sc", "("},
      {"prime_bogus", std::nullopt},
      {"bogus", std::nullopt},
      {".notdef", std::nullopt},
      {"prime__a", std::nullopt},  // an empty component has no text
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(font_glyph_text(c.name), c.text) << c.name;
}

}  // namespace
}  // namespace veltrin
