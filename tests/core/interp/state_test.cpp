/*
 * Tests for colour values and the graphics and text state model. The colour tests check that
 * to_vec walks an uncoloured pattern's base chain, and that a copy owns its own base. The colour
 * space table is checked for exact names, order and component counts. Graphic state tests cover
 * the defaults and a deep copy(). Text state tests check that reset() clears only the two matrices
 * and that copy() shares the font pointer.
 */
#include "core/model/state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/color.hpp"

namespace veltrin {
namespace {

TEST(Color, ToVecFollowsUncolouredPatternsToTheirBase) {
  struct Case {
    const char* what;
    Color color;
    std::vector<double> components;
  };
  // An uncoloured pattern yields its base's components, recursing through nested uncoloured
  // patterns; a chain ending in a coloured pattern yields no components, like the coloured pattern
  // itself.
  const Case cases[] = {
      {"gray", Color::gray(0.25), {0.25}},
      {"rgb", Color::rgb(1, 0.5, 0), {1, 0.5, 0}},
      {"cmyk", Color::cmyk(0.1, 0.2, 0.3, 0.4), {0.1, 0.2, 0.3, 0.4}},
      {"coloured pattern", Color::pattern_colored("P0"), {}},
      {"uncoloured over rgb", Color::pattern_uncolored(Color::rgb(1, 0, 0), "P1"), {1, 0, 0}},
      {"uncoloured over uncoloured over gray",
       Color::pattern_uncolored(Color::pattern_uncolored(Color::gray(0.5), "Inner"), "Outer"),
       {0.5}},
      {"uncoloured over coloured",
       Color::pattern_uncolored(Color::pattern_colored("P0"), "P1"),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.color.to_vec(), c.components) << c.what;
}

TEST(Color, KindsAreTaggedInDeclarationOrder) {
  // The integers are the positions of the alternatives, so reordering the colour kinds changes
  // every expected value here.
  EXPECT_EQ(static_cast<int>(Color::gray(0).kind()), 0);
  EXPECT_EQ(static_cast<int>(Color::rgb(0, 0, 0).kind()), 1);
  EXPECT_EQ(static_cast<int>(Color::cmyk(0, 0, 0, 0).kind()), 2);
  EXPECT_EQ(static_cast<int>(Color::pattern_colored("P").kind()), 3);
  EXPECT_EQ(static_cast<int>(Color::pattern_uncolored(Color(), "P").kind()), 4);
}

TEST(Color, CopyOfUncolouredPatternOwnsItsBase) {
  Color original = Color::pattern_uncolored(Color::rgb(1, 0, 0), "P1");
  Color copy = original;
  const auto* a = original.get_if<PatternUncolored>();
  const auto* b = copy.get_if<PatternUncolored>();
  ASSERT_TRUE(a && b);
  // The base sits behind a pointer; copying allocates a new base, so the addresses differ while
  // the colours still compare equal by value.
  EXPECT_NE(a->base.get(), b->base.get());
  EXPECT_EQ(copy, original);
  // Reassigning the copy must leave the original's base untouched, which a shared base would
  // break.
  copy = Color::pattern_uncolored(Color::gray(0.5), "P1");
  EXPECT_EQ(original.to_vec(), (std::vector<double>{1, 0, 0}));
  EXPECT_NE(copy, original);
}

TEST(PredefinedColorSpace, HoldsExactlyTheNineNamedSpaces) {
  struct Case {
    const char* name;
    std::size_t ncomponents;
  };
  const Case known[] = {{"DeviceGray", 1}, {"CalRGB", 3},     {"CalGray", 1},
                        {"Lab", 3},        {"DeviceRGB", 3},  {"DeviceCMYK", 4},
                        {"Separation", 1}, {"Indexed", 1},    {"Pattern", 1}};
  // Checking the size first lets the index loop below also prove that no extra entry exists; the
  // loop then pins both order and component counts.
  ASSERT_EQ(PREDEFINED_COLORSPACE.size(), std::size(known));
  for (std::size_t i = 0; i < std::size(known); ++i) {
    EXPECT_EQ(PREDEFINED_COLORSPACE[i].name, known[i].name);
    const auto found = find_predefined_colorspace(known[i].name);
    ASSERT_TRUE(found) << known[i].name;
    EXPECT_EQ(found->name, known[i].name);
    EXPECT_EQ(found->ncomponents, known[i].ncomponents) << known[i].name;
  }
  // Lookup is exact and case-sensitive, and spaces such as ICCBased or DeviceN are not in this
  // table.
  for (const char* missing : {"devicegray", "DEVICERGB", "ICCBased", "DeviceN", "G", "RGB", ""}) {
    EXPECT_FALSE(find_predefined_colorspace(missing)) << missing;
  }
  EXPECT_EQ(required_predefined_colorspace("DeviceCMYK"), PDFColorSpace("DeviceCMYK", 4));
}

TEST(PDFGraphicState, StartsEmptyInDeviceGray) {
  const PDFGraphicState gs;
  // Optional parameters start unset rather than holding defaults; only the colours and colour
  // spaces are given DeviceGray values.
  EXPECT_EQ(gs.linewidth, 0.0);
  EXPECT_FALSE(gs.linecap);
  EXPECT_FALSE(gs.linejoin);
  EXPECT_FALSE(gs.miterlimit);
  EXPECT_FALSE(gs.dash);
  EXPECT_FALSE(gs.intent);
  EXPECT_FALSE(gs.flatness);
  EXPECT_EQ(gs.scolor, Color::gray(0.0));
  EXPECT_EQ(gs.ncolor, Color::gray(0.0));
  EXPECT_EQ(gs.scs, PDFColorSpace("DeviceGray", 1));
  EXPECT_EQ(gs.ncs, PDFColorSpace("DeviceGray", 1));
}

TEST(PDFGraphicState, CopyIsIndependent) {
  PDFGraphicState original;
  original.dash = PDFDash{{3, 1}, 0.5};
  original.intent = "Perceptual";
  original.scolor = Color::pattern_uncolored(Color::cmyk(0, 0, 0, 1), "P");
  PDFGraphicState copy = original.copy();
  EXPECT_EQ(copy, original);
  // Each mutation targets a member that a shallow copy would share: the dash array, the optional
  // intent, the pattern base and the colour space name.
  copy.dash->array.push_back(7);
  *copy.intent = "Saturation";
  copy.scolor = Color::gray(1);
  copy.ncs.name = "DeviceRGB";
  EXPECT_EQ(original.dash->array, (std::vector<double>{3, 1}));
  EXPECT_EQ(*original.intent, "Perceptual");
  EXPECT_EQ(original.scolor.to_vec(), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(original.ncs.name, "DeviceGray");
}

// The font type is only declared here; a pointer that aliases an owner stands in for a font.
std::shared_ptr<const PDFCIDFont> stand_in_font(const std::shared_ptr<int>& owner) {
  // The aliasing constructor shares the int's ownership, so use_count tracks copies; the tests
  // only compare the pointer and never dereference it.
  return std::shared_ptr<const PDFCIDFont>(owner, reinterpret_cast<const PDFCIDFont*>(owner.get()));
}

TEST(PDFTextState, ResetKeepsEverythingButTheMatrices) {
  auto owner = std::make_shared<int>(0);
  PDFTextState ts;
  EXPECT_EQ(ts.scaling, 100.0);
  EXPECT_EQ(ts.matrix, Matrix{});
  ts.font = stand_in_font(owner);
  ts.fontname = "F1";
  ts.fontsize = 12;
  ts.charspace = 1;
  ts.wordspace = 2;
  ts.scaling = 90;
  ts.leading = -14;
  ts.render = 3;
  ts.rise = 4;
  ts.matrix = Matrix{2, 0, 0, 2, 10, 20};
  ts.linematrix = Point{5, 6};
  // reset() zeroes matrix and linematrix and leaves the font and every text parameter as set
  // above.
  ts.reset();
  EXPECT_EQ(ts.matrix, Matrix{});
  EXPECT_EQ(ts.linematrix, Point{});
  EXPECT_EQ(ts.font.get(), reinterpret_cast<const PDFCIDFont*>(owner.get()));
  EXPECT_EQ(ts.fontname, "F1");
  EXPECT_EQ(ts.fontsize, 12);
  EXPECT_EQ(ts.charspace, 1);
  EXPECT_EQ(ts.wordspace, 2);
  EXPECT_EQ(ts.scaling, 90);
  EXPECT_EQ(ts.leading, -14);
  EXPECT_EQ(ts.render, 3);
  EXPECT_EQ(ts.rise, 4);
}

TEST(PDFTextState, CopySharesTheFontAndNothingElse) {
  auto owner = std::make_shared<int>(0);
  PDFTextState ts;
  ts.font = stand_in_font(owner);
  ts.fontname = "F1";
  // Counting references on the owner shows that copy() adds exactly one holder of the font rather
  // than building a new font.
  const long before = owner.use_count();
  PDFTextState copy = ts.copy();
  EXPECT_EQ(copy.font.get(), ts.font.get());
  EXPECT_EQ(owner.use_count(), before + 1);
  copy.fontname = "F2";
  EXPECT_EQ(ts.fontname, "F1");
}

}  // namespace
}  // namespace veltrin
