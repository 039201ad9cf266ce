/*
 * Checks the glyph-name table, that it is built once and shared by every thread, and how
 * name2unicode turns glyph names into text or into a typed error. The table holds 4200 names,
 * though the carried list text has 4281 entries, and names mapping to several code points are left
 * out. name2unicode splits names at underscores, drops suffixes after a dot, and reads uni and u
 * hexadecimal forms. The first component that fails sets the error.
 */
#include "core/font/glyph_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace veltrin {
namespace {

TEST(GlyphList, TableShape) {
  const GlyphTable& table = glyphname2unicode();
  // Fewer than the 4281 entries of the list text, since names such as dalethatafpatah that map to
  // several code points are not kept.
  EXPECT_EQ(table.size(), 4200u);
  EXPECT_EQ(table.at("A"), U'A');
  EXPECT_EQ(table.at("nbspace"), U'\u00A0');
  EXPECT_EQ(table.at("Delta"), U'\u2206');
  EXPECT_EQ(table.at("zukatakana"), U'\u30BA');  // the last entry
  EXPECT_FALSE(table.contains("dalethatafpatah"));  // several code points
  EXPECT_FALSE(table.contains(".notdef"));
  EXPECT_FALSE(table.contains("Notdef"));
  EXPECT_TRUE(table.contains("afii10017"));

  // The carried text is the list as published: 44 comment lines, 4281 entries, no CR.
  const std::string_view text = glyph_list_text();
  std::size_t comments = 0, entries = 0;
  // Counts non-empty lines, sorting them by whether they start with '#'.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty()) (line.front() == '#' ? comments : entries)++;
    start = end + 1;
  }
  EXPECT_EQ(comments, 44u);
  EXPECT_EQ(entries, 4281u);
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
}

// Eight threads race to the first call; each records the table's address, and all must equal the
// main thread's.
TEST(GlyphList, BuiltOnceForAllThreads) {
  std::vector<const GlyphTable*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = &glyphname2unicode();
      (void)name2unicode("f_f_i");
    });
  }
  for (auto& t : threads) t.join();
  for (const GlyphTable* t : seen) EXPECT_EQ(t, &glyphname2unicode());
}

TEST(Name2Unicode, Conventions) {
  struct Case {
    std::string name;
    std::string text;
  };
  // Uni prefixes match in any case and need groups of four hex digits; u takes four to six digits
  // up to 10FFFF. Underscores join components, and anything after the first dot is dropped.
  const Case cases[] = {
      {"A", "A"},
      {"f_f_i", "ffi"},
      {"a.sc", "a"},
      {"a.sc.alt", "a"},
      {"uni20AC", "\u20AC"},
      {"uni20ac", "\u20AC"},
      {"UNI0041", "A"},
      {"Uni0041", "A"},
      {"uni00410042", "AB"},
      {"uni00410042.sc", "AB"},
      {"u1F600", "\U0001F600"},
      {"U0041", "A"},
      {"u0041", "A"},
      {"u10FFFF", "\U0010FFFF"},
      {"u000041", "A"},
      {"uni0041_B", "AB"},
      {"nbspace", "\u00A0"},
      {"Euro", "\u20AC"},
  };
  for (const Case& c : cases) {
    auto r = name2unicode(c.name);
    ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message();
    EXPECT_EQ(*r, c.text) << c.name;
  }
}

TEST(Name2Unicode, Failures) {
  struct Case {
    std::string name;
    PdfError::Kind kind;
    std::string message;
  };
  using K = PdfError::Kind;
  // Surrogates or bad lengths in a uni name give UnknownGlyph, but in a u name out-of-range values
  // give InvalidUnicode with a lowercase hex value. The message names the failing component after
  // its suffix is stripped, so .notdef and empty underscore components report an empty name.
  const Case cases[] = {
      {"uni20ACuni", K::UnknownGlyph, "unknown glyph name: uni20ACuni"},
      {"uniD800", K::UnknownGlyph, "unknown glyph name: uniD800"},
      {"uni0041DFFF", K::UnknownGlyph, "unknown glyph name: uni0041DFFF"},
      {"uD800", K::InvalidUnicode, "invalid unicode codepoint: 0xd800"},
      {"u110000", K::InvalidUnicode, "invalid unicode codepoint: 0x110000"},
      {"uFFFFFF", K::InvalidUnicode, "invalid unicode codepoint: 0xffffff"},
      {"u12", K::UnknownGlyph, "unknown glyph name: u12"},
      {"u1234567", K::UnknownGlyph, "unknown glyph name: u1234567"},
      {"uni41", K::UnknownGlyph, "unknown glyph name: uni41"},     // a "uni" name never
      {"uni00410", K::UnknownGlyph, "unknown glyph name: uni00410"},  // falls to the "u" rule
      {"uniABCG", K::UnknownGlyph, "unknown glyph name: uniABCG"},
      {".notdef", K::UnknownGlyph, "unknown glyph name: "},
      {"notdef.001", K::UnknownGlyph, "unknown glyph name: notdef"},
      {"", K::UnknownGlyph, "unknown glyph name: "},
      {"a_", K::UnknownGlyph, "unknown glyph name: "},
      {"_a", K::UnknownGlyph, "unknown glyph name: "},
      {"a__b", K::UnknownGlyph, "unknown glyph name: "},
      {"a_xyz", K::UnknownGlyph, "unknown glyph name: xyz"},
      {"xyz_uD800", K::UnknownGlyph, "unknown glyph name: xyz"},  // the first failure ends it
      {"A_uD800", K::InvalidUnicode, "invalid unicode codepoint: 0xd800"},
      {"dalethatafpatah", K::UnknownGlyph, "unknown glyph name: dalethatafpatah"},
      {"Notdef", K::UnknownGlyph, "unknown glyph name: Notdef"},
      {"space ", K::UnknownGlyph, "unknown glyph name: space "},
  };
  for (const Case& c : cases) {
    auto r = name2unicode(c.name);
    ASSERT_FALSE(r.has_value()) << c.name << " gave " << *r;
    EXPECT_EQ(r.error().kind(), c.kind) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace veltrin
