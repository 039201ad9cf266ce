// Reading the built-in encodings of embedded Type 1 and CFF programs through FreeType, and
// what damaged programs give.
#include "core/font/font_program.hpp"

#include <gtest/gtest.h>

#include <random>

#include "font_programs.hpp"

namespace veltrin {
namespace {

using testing::fixture_cff_programs;
using testing::lmodern_math_italic;

TEST(FontProgram, Type1GlyphNames) {
  const Bytes program = lmodern_math_italic();
  ASSERT_GT(program.size(), 20000u) << "the Debian package lmodern is missing";
  auto names = read_program_glyph_names(program, FontProgramKind::Type1);
  ASSERT_TRUE(names);
  EXPECT_EQ((*names)[208], "alpha");
  EXPECT_EQ((*names)[222], "pi");
  EXPECT_EQ((*names)[44], "comma");
  EXPECT_EQ((*names)[65], "A");
  EXPECT_EQ((*names)[48], "zero.taboldstyle");
  EXPECT_EQ((*names)[0], "");  // the program's encoding leaves it at .notdef

  auto encoding = read_builtin_encoding(program, FontProgramKind::Type1);
  ASSERT_TRUE(encoding);
  EXPECT_EQ(encoding->at(208), "\u03B1");
  EXPECT_EQ(encoding->at(48), "0");  // the suffix is dropped
  EXPECT_EQ(encoding->count(0), 0u);
}

TEST(FontProgram, CffGlyphNames) {
  const std::vector<Bytes> programs = fixture_cff_programs();
  ASSERT_EQ(programs.size(), 5u);
  // Each program keeps the codes TeX gave its glyphs (math italic alpha at 11, the symbols'
  // element at 50): together they hold the fixture's math.
  EncodingMap all;
  for (const Bytes& program : programs) {
    auto encoding = read_builtin_encoding(program, FontProgramKind::CFF);
    ASSERT_TRUE(encoding);
    for (const auto& [code, text] : *encoding) all.insert_or_assign(code, text);
  }
  EXPECT_EQ(all.at(11), "\u03B1");
  EXPECT_EQ(all.at(50), "\u2208");
  EXPECT_EQ(all.at(56), "\u2200");
  EXPECT_EQ(all.at(18), "\u2286");
  EXPECT_EQ(all.at(59), ",");
}

TEST(FontProgram, NamesToText) {
  GlyphNames names;
  names[1] = "alpha";
  names[2] = "uni2200";
  names[3] = "f_i";
  names[4] = "negationslash";  // not in the glyph list: TeX's name
  names[5] = "A.sc";
  names[6] = "parenleftbig";
  names[7] = "bracehtipupleft";  // in neither list
  const EncodingMap map = encoding_of_glyph_names(names);
  EXPECT_EQ(map, (EncodingMap{{1, "\u03B1"}, {2, "\u2200"}, {3, "fi"}, {4, "\u0338"}, {5, "A"},
                              {6, "("}}));
}

TEST(FontProgram, RefusedPrograms) {
  const Bytes type1 = lmodern_math_italic();
  const std::vector<Bytes> cff = fixture_cff_programs();
  ASSERT_FALSE(cff.empty());
  std::mt19937 rng(29);
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  const struct {
    const char* what;
    Bytes program;
    FontProgramKind kind;
  } cases[] = {
      {"empty", {}, FontProgramKind::Type1},
      {"noise as Type 1", noise, FontProgramKind::Type1},
      {"noise as CFF", noise, FontProgramKind::CFF},
      {"a Type 1 program declared as CFF", type1, FontProgramKind::CFF},
      {"a CFF program declared as Type 1", cff.front(), FontProgramKind::Type1},
      {"the clear text cut short", Bytes(type1.begin(), type1.begin() + 300),
       FontProgramKind::Type1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read_program_glyph_names(c.program, c.kind)) << c.what;
    EXPECT_EQ(read_builtin_encoding(c.program, c.kind), nullptr) << c.what;
  }
}

// Damaged programs (cut at many places, bytes changed at random): FreeType either refuses them
// or reads what it can; nothing else happens (the sanitizer builds run this too).
TEST(FontProgram, DamagedProgramsAreReadSafely) {
  std::vector<std::pair<Bytes, FontProgramKind>> programs = {
      {lmodern_math_italic(), FontProgramKind::Type1}};
  for (Bytes& cff : fixture_cff_programs()) programs.emplace_back(std::move(cff), FontProgramKind::CFF);
  std::mt19937 rng(7);
  std::size_t refused = 0, read = 0;
  for (const auto& [program, kind] : programs) {
    for (int i = 0; i < 24; ++i) {
      const std::size_t cut = program.size() * static_cast<std::size_t>(i) / 24;
      const Bytes truncated(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(cut));
      (read_program_glyph_names(truncated, kind) ? read : refused) += 1;
      Bytes mutated = program;
      for (int flips = 0; flips < 1 + i; ++flips) {
        mutated[rng() % mutated.size()] = static_cast<std::uint8_t>(rng());
      }
      if (auto names = read_program_glyph_names(mutated, kind)) {
        ++read;
        encoding_of_glyph_names(*names);  // any names at all convert or are skipped
      } else {
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace veltrin
