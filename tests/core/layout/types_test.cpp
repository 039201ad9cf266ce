// Box rules of the layout item constructors, box arithmetic, point text, and value semantics of
// the item tree.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/layout/types.hpp"
#include "core/utils/numfmt.hpp"
#include "core/utils/plane.hpp"

namespace veltrin {
namespace {

// The empty box sentinel is {MAX, MAX, -MAX, -MAX}, so the first real point always tightens it
// through min and max. The line trackers also start from this value.
constexpr double MAX = std::numeric_limits<double>::max();
// A quiet NaN lets the tests check that NaN coordinates are skipped where boxes are built from
// points or lines.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// These compile-time checks cover every item type and the three variant wrappers. A type that
// loses its box accessor breaks the build instead of failing a test.
static_assert(HasBBox<LTChar> && HasBBox<LTCurve> && HasBBox<LTLine> && HasBBox<LTRect> &&
              HasBBox<LTImage> && HasBBox<LTLayoutContainer> && HasBBox<LTFigure> &&
              HasBBox<LTPage> && HasBBox<TextLineType> && HasBBox<TextBoxType> &&
              HasBBox<LTTextGroup> && HasBBox<TextGroupElement>);
static_assert(LTTextLine<LTTextLineHorizontal> && LTTextLine<LTTextLineVertical>);
static_assert(LTTextBox<LTTextBoxHorizontal> && LTTextBox<LTTextBoxVertical>);

// Bitwise, so -0.0 and 0.0 differ and a NaN matches a NaN.
bool same_bits(double a, double b) {
  // EXPECT_EQ on doubles would let -0.0 pass for 0.0 and fail NaN against NaN. The isnan branch
  // accepts NaNs whose sign or payload bits differ.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Used only to print both boxes when a comparison fails.
std::string describe(const Rect& r) {
  return "(" + format_float_debug(r.x0) + ", " + format_float_debug(r.y0) + ", " +
         format_float_debug(r.x1) + ", " + format_float_debug(r.y1) + ")";
}

// All four coordinates are checked in one expectation, so a failure reports the whole box rather
// than a single field.
void expect_box(const Rect& got, const Rect& want) {
  EXPECT_TRUE(same_bits(got.x0, want.x0) && same_bits(got.y0, want.y0) &&
              same_bits(got.x1, want.x1) && same_bits(got.y1, want.y1))
      << "got " << describe(got) << ", want " << describe(want);
}

// Every argument except the point list is fixed, so each curve case varies only its points.
LTCurve curve_of(std::vector<Point> pts) {
  return LTCurve(1.0, std::move(pts), true, false, false, std::nullopt, std::nullopt);
}

// Each line gets its box set directly before it is added, so the text box's result depends only on
// how it combines those line boxes.
LTTextBoxHorizontal box_with_lines(std::vector<Rect> line_boxes) {
  LTTextBoxHorizontal box;
  for (const Rect& r : line_boxes) {
    LTTextLineHorizontal line(0.1);
    line.set_bbox(r.x0, r.y0, r.x1, r.y1);
    box.add(line);
  }
  return box;
}

// make is deferred so each constructor runs under the SCOPED_TRACE of its own case name.
struct BoxCase {
  const char* name;
  std::function<Rect()> make;
  Rect want;
};

// a*x with a = x = 1 + 2^-30 is 1 + 2^-29 + 2^-60: rounded on its own it loses the 2^-60 that a
// fused multiply-add with c*y = -1 keeps.
const double kFmaTerm = 1.0 + std::ldexp(1.0, -30);
// The exact value of a*x + c*y is 2^-29 + 2^-60. These two powers are 31 binary places apart, so
// one double holds the fused result exactly.
const double kFusedX = std::ldexp(1.0, -29) + std::ldexp(1.0, -60);

TEST(LayoutBoxRules, EachConstructorFollowsItsOwnRule) {
  // The expected result for curves without usable points, new lines and text boxes, and empty
  // groups.
  const Rect empty{MAX, MAX, -MAX, -MAX};
  // Curves, lines and rectangles normalise their box and skip NaN per coordinate. Images,
  // characters, pages and containers keep the box they are given, even when it is inverted.
  // Figures take x, y, width, height, map the four corners through the matrix and keep their
  // extent. In the quarter turn, (100, 0) goes to (0, 100) and (0, 50) goes to (-50, 0), giving
  // {-50, 0, 0, 100}. In the fused case, x' = kFmaTerm*kFmaTerm - 1 and y' = 1.
  const std::vector<BoxCase> cases = {
      {"curve without points is the empty box", [] { return curve_of({}).bbox(); }, empty},
      {"curve extent", [] { return curve_of({{1, 2}, {3, -1}, {2, 5}}).bbox(); }, {1, -1, 3, 5}},
      {"curve ignores a NaN point",
       [] { return curve_of({{1, 2}, {NaN, NaN}, {3, -1}}).bbox(); },
       {1, -1, 3, 2}},
      {"curve ignores NaN per coordinate",
       [] { return curve_of({{NaN, 5}, {1, 2}}).bbox(); },
       {1, 2, 1, 5}},
      {"curve of NaN points only stays empty", [] { return curve_of({{NaN, NaN}}).bbox(); },
       empty},
      {"line normalises its two points",
       [] { return LTLine(1, {5, 1}, {2, 7}, true, false, false, {}, {}).bbox(); },
       {2, 1, 5, 7}},
      {"line with a NaN point takes the other",
       [] { return LTLine(1, {NaN, NaN}, {2, 7}, true, false, false, {}, {}).bbox(); },
       {2, 7, 2, 7}},
      {"inverted rectangle comes out normalised",
       [] { return LTRect(1, {10, 20, 0, 5}, true, false, false, {}, {}).bbox(); },
       {0, 5, 10, 20}},
      {"image keeps an inverted box",
       [] { return LTImage("Im0", {10, 20, 0, 5}, {}, false, 8, {}).bbox(); },
       {10, 20, 0, 5}},
      {"character keeps an inverted box",
       [] {
         // Unlike an LTRect built from the same coordinates, the character's box comes back
         // unchanged.
         return LTChar::with_colors_matrix({3, 4, 1, 2}, "a", "F", 10, true, 5, {}, {}, {}, {},
                                           {})
             .bbox();
       },
       {3, 4, 1, 2}},
      {"page keeps its box", [] { return LTPage(1, {0, 10, -5, 3}, 90).bbox(); }, {0, 10, -5, 3}},
      {"container keeps its box", [] { return LTLayoutContainer({1, 2, 0, 0}).bbox(); },
       {1, 2, 0, 0}},
      {"figure translated",
       [] { return LTFigure("F", {0, 0, 100, 50}, {1, 0, 0, 1, 10, 20}).bbox(); },
       {10, 20, 110, 70}},
      {"figure turned a quarter",
       [] { return LTFigure("F", {0, 0, 100, 50}, {0, 1, -1, 0, 0, 0}).bbox(); },
       {-50, 0, 0, 100}},
      {"figure with negative width and height",
       [] { return LTFigure("F", {10, 10, -5, -5}, {}).bbox(); },
       {5, 5, 10, 10}},
      {"figure corners use a fused multiply-add",
       [] { return LTFigure("F", {kFmaTerm, 1, 0, 0}, {kFmaTerm, 0, -1, 1, 0, 0}).bbox(); },
       {kFusedX, 1, kFusedX, 1}},
      {"new horizontal line is empty",
       [] { return TextLineType(LTTextLineHorizontal(0.1)).bbox(); }, empty},
      {"new vertical line is empty", [] { return TextLineType(LTTextLineVertical(0.1)).bbox(); },
       empty},
      {"new text box is empty", [] { return LTTextBoxVertical().bbox(); }, empty},
      {"text box widens to its line", [] { return box_with_lines({{1, 2, 3, 4}}).bbox(); },
       {1, 2, 3, 4}},
      {"text box unions its lines",
       [] { return box_with_lines({{1, 2, 3, 4}, {0, 3, 2, 9}}).bbox(); },
       {0, 2, 3, 9}},
      {"text box ignores a NaN line box",
       [] { return box_with_lines({{1, 2, 3, 4}, {NaN, NaN, NaN, NaN}}).bbox(); },
       {1, 2, 3, 4}},
      {"group of nothing is empty", [] { return LTTextGroup({}, false).bbox(); }, empty},
      {"group unions boxes and nested groups",
       [] {
         // The inner group's flag does not stop its box from counting in the outer union: {-4, 0,
         // -2, 1} together with {1, 2, 3, 4} gives {-4, 0, 3, 4}.
         LTTextGroup inner({TextBoxType(box_with_lines({{-4, 0, -2, 1}}))}, true);
         // A nested group enters the element list wrapped in Owned.
         return LTTextGroup({TextBoxType(box_with_lines({{1, 2, 3, 4}})),
                             Owned<LTTextGroup>(std::move(inner))},
                            false)
             .bbox();
       },
       {-4, 0, 3, 4}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor runs here, inside the trace, and its box is compared bit for bit.
    expect_box(c.make(), c.want);
  }
  // The unfused arithmetic would give 2^-29: the case above tells the two apart.
  ASSERT_NE(kFusedX, kFmaTerm * kFmaTerm + -1.0);
}

// Stored points and raw fields keep the caller's order even where bbox() is normalised.
TEST(LayoutBoxRules, PointsFollowTheGivenOrder) {
  const LTRect rect(1, {10, 20, 0, 5}, true, false, false, {}, {});
  // The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1) from the inverted input, with no
  // reordering.
  EXPECT_EQ(rect.curve.pts, (std::vector<Point>{{10, 20}, {0, 20}, {0, 5}, {10, 5}}));
  const LTLine line(1, {5, 1}, {2, 7}, true, false, false, {}, {});
  EXPECT_EQ(line.p0(), (Point{5, 1}));
  EXPECT_EQ(line.p1(), (Point{2, 7}));
  // The image keeps x0 = 10 and x1 = 0, so its width is 0 - 10 = -10.
  EXPECT_EQ(LTImage("Im0", {10, 20, 0, 5}, {}, false, 8, {}).width(), -10);
  const LTCurve empty = curve_of({});
  // With no points, the component stays at the MAX sentinel, which is_empty reports.
  EXPECT_TRUE(empty.component.is_empty());
  const LTTextLineHorizontal h(0.25);
  // A new horizontal line's x1_tracker starts at MAX, and a vertical line's y0_tracker starts at
  // -MAX.
  EXPECT_EQ(h.x1_tracker, MAX);
  EXPECT_EQ(h.word_margin, 0.25);
  EXPECT_EQ(LTTextLineVertical(0.1).y0_tracker, -MAX);
  // A new text box has no index yet and reports -1.
  EXPECT_EQ(LTTextBoxHorizontal().index, -1);
}

// The dashing constructors must differ from the plain ones only in original_path and
// dashing_style.
TEST(LayoutBoxRules, DashingConstructorsOnlyAddTheirTwoFields) {
  const OriginalPath path{{'m', {{0, 0}}}, {'l', {{4, 0}}}};
  const DashingStyle dash{{3, 1}, 0.5};
  const LTLine plain(2, {0, 0}, {4, 0}, true, false, false, ColorComponents{0},
                     ColorComponents{1});
  const LTLine dashed = LTLine::new_with_dashing(2, {0, 0}, {4, 0}, true, false, false,
                                                 ColorComponents{0}, ColorComponents{1}, path,
                                                 dash);
  EXPECT_EQ(dashed.curve.original_path, path);
  EXPECT_EQ(dashed.curve.dashing_style, dash);
  EXPECT_FALSE(plain.curve.original_path.has_value());
  EXPECT_FALSE(plain.curve.dashing_style.has_value());
  // Clearing the two dashing fields on a copy must make it equal to the plainly built line. This
  // proves nothing else was set differently.
  LTLine stripped = dashed;
  stripped.curve.original_path.reset();
  stripped.curve.dashing_style.reset();
  EXPECT_EQ(stripped, plain);
  // Passing nullopt for the path leaves it absent while the dash style is still stored, and mcid
  // stays unset.
  const LTRect rect = LTRect::new_with_dashing(1, {0, 0, 1, 1}, false, true, true, {}, {},
                                               std::nullopt, dash);
  EXPECT_FALSE(rect.curve.original_path.has_value());
  EXPECT_EQ(rect.curve.dashing_style, dash);
  EXPECT_FALSE(rect.curve.mcid.has_value());
}

// get_pts writes each coordinate with three decimals, separated by commas.
TEST(LayoutPoints, TextHasThreeDecimalsSpelledLikeBoxText) {
  struct Case {
    std::vector<Point> pts;
    std::string want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // An empty list gives an empty string. 0.0005 is expected as "0.001", -0.0 keeps its sign, 1e20
  // is written out in full without an exponent, and the infinities appear as "inf" and "-inf".
  const std::vector<Case> cases = {
      {{}, ""},
      {{{1, 2}, {3.5, 4}}, "1.000,2.000,3.500,4.000"},
      {{{NaN, 1e20}}, "NaN,100000000000000000000.000"},
      {{{-0.0, 0.0005}, {-inf, inf}}, "-0.000,0.001,-inf,inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(curve_of(c.pts).get_pts(), c.want);
  }
  // Two points read as the four numbers of a box give the writers' box text.
  const LTCurve special = curve_of({{NaN, 1e20}, {-0.0, 2.25}});
  // Two points read as x0, y0, x1, y1 must match bbox2str exactly, special values included.
  EXPECT_EQ(special.get_pts(), bbox2str(NaN, 1e20, -0.0, 2.25));
}

// The overlap and distance of two components on each axis, including touching edges and NaN edges.
TEST(LayoutComponent, OverlapAndDistance) {
  struct Case {
    const char* name;
    LTComponent a, b;
    bool is_h;
    double h_overlap, h_distance;
    bool is_v;
    double v_overlap, v_distance;
  };
  // In the partial case, x runs a[0,4] against b[3,6], so overlap = min(|0-6|, |4-3|) = 1. On y,
  // a[0,4] against b[1,2] gives min(|0-2|, |4-1|) = 2. When the boxes are apart, the distance is
  // the gap between the nearest edges, e.g. vertically 0 - (-3) = 3. Touching edges count as
  // overlapping with overlap 0.
  const std::vector<Case> cases = {
      {"touching", {0, 0, 1, 1}, {1, 1, 2, 2}, true, 0, 0, true, 0, 0},
      // Containment gives the smaller distance between opposite edges: min(|0-5|, |10-2|).
      {"contained", {0, 0, 10, 10}, {2, 3, 5, 4}, true, 5, 0, true, 4, 0},
      {"apart", {0, 0, 1, 1}, {3, -5, 4, -3}, false, 0, 2, false, 0, 3},
      {"partial", {0, 0, 4, 4}, {3, 1, 6, 2}, true, 1, 0, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.is_hoverlap(c.b), c.is_h);
    EXPECT_EQ(c.a.hoverlap(c.b), c.h_overlap);
    EXPECT_EQ(c.a.hdistance(c.b), c.h_distance);
    EXPECT_EQ(c.a.is_voverlap(c.b), c.is_v);
    EXPECT_EQ(c.a.voverlap(c.b), c.v_overlap);
    EXPECT_EQ(c.a.vdistance(c.b), c.v_distance);
  }
  // A NaN edge makes the comparisons false, and the minimum ignores the NaN distance.
  const LTComponent nan_left{NaN, 0, 5, 1};
  // A NaN left edge makes every comparison false, so the boxes do not overlap even though the
  // right edge 5 passes 2.
  EXPECT_FALSE(nan_left.is_hoverlap({2, 0, 3, 1}));
  // Only the gap from the right edge 5 to 7 survives the minimum, giving a distance of 2.
  EXPECT_EQ(nan_left.hdistance({7, 0, 9, 1}), 2);
  // A NaN width is not reported empty, because the comparison is false. Zero width or an inverted
  // y range is empty.
  EXPECT_FALSE((LTComponent{0, 0, NaN, 1}).is_empty());
  EXPECT_TRUE((LTComponent{2, 0, 2, 1}).is_empty());
  EXPECT_TRUE((LTComponent{0, 1, 2, 0}).is_empty());
}

// A box is vertical by its type, while a group is vertical by the flag it was built with, not by
// its contents.
TEST(LayoutGroups, VerticalFlags) {
  const TextGroupElement hbox{TextBoxType{LTTextBoxHorizontal{}}};
  const TextGroupElement vbox{TextBoxType{LTTextBoxVertical{}}};
  const TextGroupElement vgroup{Owned<LTTextGroup>(LTTextGroup({hbox}, true))};
  EXPECT_FALSE(hbox.is_vertical());
  EXPECT_TRUE(vbox.is_vertical());
  EXPECT_TRUE(vgroup.is_vertical());
  EXPECT_FALSE(LTTextGroup({vbox}, false).is_vertical());
}

TEST(LayoutTree, CopiesAreDeepAndAddingKeepsTheBox) {
  LTFigure inner("Inner", {0, 0, 1, 1}, {});
  inner.add(LTAnno(" "));
  LTFigure outer("Outer", {0, 0, 2, 2}, {});
  outer.add(Owned<LTFigure>(std::move(inner)));
  LTPage page(7, {0, 0, 100, 200}, 0);
  page.add(Owned<LTFigure>(std::move(outer)));
  // The curve at (500, 500) lies outside the page, yet adding it leaves the page box as
  // constructed.
  page.add(curve_of({{500, 500}}));
  expect_box(page.bbox(), {0, 0, 100, 200});

  LTPage copy = page;
  ASSERT_EQ(copy, page);
  // std::get throws if the first item is not a figure, which makes the expected tree shape part of
  // the test.
  auto& copied_outer = *std::get<Owned<LTFigure>>(copy.container.items[0]);
  auto& copied_inner = *std::get<Owned<LTFigure>>(copied_outer.container.items[0]);
  // Only the copy's innermost figure changes, both in its items and in its name.
  copied_inner.add(LTAnno("\n"));
  copied_inner.name = "Changed";
  EXPECT_NE(copy, page);
  const auto& original_outer = *std::get<Owned<LTFigure>>(page.container.items[0]);
  const auto& original_inner = *std::get<Owned<LTFigure>>(original_outer.container.items[0]);
  // The original inner figure keeps its name and single item, so copying the page copied the
  // nested Owned figures.
  EXPECT_EQ(original_inner.name, "Inner");
  EXPECT_EQ(original_inner.container.items.size(), 1u);
  // A page built by hand has no groups.
  EXPECT_FALSE(page.groups().has_value());
}

TEST(LayoutChar, BuilderDefaultsAndSetters) {
  // With only box, text, font name and size given, the builder makes an upright character with
  // zero advance and the identity matrix, and leaves every optional field empty.
  const LTChar plain = LTCharBuilder({0, 0, 1, 1}, "x", "Helv", 12).build();
  EXPECT_TRUE(plain.upright);
  EXPECT_EQ(plain.adv, 0.0);
  EXPECT_EQ(plain.matrix, MATRIX_IDENTITY);
  EXPECT_FALSE(plain.mcid || plain.tag || plain.ncs || plain.scs || plain.non_stroking_color ||
               plain.stroking_color);

  LTChar ch = LTChar::with_colors_matrix({1, 2, 3, 4}, "ab", "Font", 9.5, false, 4.25,
                                         {2, 0, 0, 2, 5, 6}, 3, "Span", ColorComponents{0.5},
                                         ColorComponents{});
  // set_ncs sets only the non-stroking color space, so scs stays empty.
  ch.set_ncs("DeviceGray");
  EXPECT_EQ(ch.get_text(), "ab");
  EXPECT_EQ(ch.fontname, "Font");
  EXPECT_EQ(ch.size, 9.5);
  EXPECT_FALSE(ch.upright);
  EXPECT_EQ(ch.adv, 4.25);
  EXPECT_EQ(ch.matrix, (Matrix{2, 0, 0, 2, 5, 6}));
  EXPECT_EQ(ch.mcid, 3);
  EXPECT_EQ(ch.tag, "Span");
  EXPECT_EQ(ch.non_stroking_color, ColorComponents{0.5});
  EXPECT_EQ(ch.stroking_color, ColorComponents{});
  EXPECT_EQ(ch.ncs, "DeviceGray");
  EXPECT_FALSE(ch.scs.has_value());
}

}  // namespace
}  // namespace veltrin
