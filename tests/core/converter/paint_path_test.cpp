// Painted paths into line, rectangle and curve records: the shape classification, the subpath
// split and the fields every path record carries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/converter/path_ops.hpp"
#include "device_support.hpp"

namespace veltrin::testing {
namespace {

using S = PathSegment;

// One-letter builders that mirror the path operators, so each case reads like the content stream
// it stands for.
PathSegment m(double x, double y) { return S::move_to(x, y); }
PathSegment l(double x, double y) { return S::line_to(x, y); }
PathSegment h() { return S::close_path(); }

// A rotation by 45 degrees with a scale of sqrt(2), so that the corners stay exact.
constexpr Matrix kRotation45{1, 1, -1, 1, 0, 0};

// Paints one path on a fresh table-collector page under the given CTM and returns its records as
// text; "no page" tells a missing result apart from an empty list.
std::vector<std::string> paint(const std::vector<PathSegment>& path, const Matrix& ctm = {}) {
  RecordedPage<PDFTableCollector> page(ctm);
  page.device.paint_path(PDFGraphicState(), true, false, false, path);
  page.device.end_page(0);
  const std::optional<ArenaPage> result = page.device.take_result();
  if (!result) return {"no page"};
  return describe_records(result->items);
}

TEST(PaintPath, ShapesBecomeLinesRectanglesAndCurves) {
  struct Case {
    const char* what;
    std::vector<PathSegment> path;
    Matrix ctm;
    std::vector<std::string> expected;
  };
  // Expected points are in page space: the translation moves (0,0)-(10,5) to (100,200)-(110,205),
  // and kRotation45 sends (2,0) to (2,2), (2,2) to (0,4) and (0,2) to (-2,2), which no longer lie
  // on the axes.
  const std::vector<Case> cases = {
      {"m l", {m(10, 20), l(30, 40)}, {}, {"line (10,20)-(30,40)"}},
      {"m l h: a line from the first to the second point",
       {m(10, 20), l(30, 40), h()}, {}, {"line (10,20)-(30,40)"}},
      {"m l l h returning exactly to the start: the last line is dropped",
       {m(10, 20), l(30, 40), l(10, 20), h()}, {}, {"line (10,20)-(30,40)"}},
      {"m l l h not returning to the start stays a curve",
       {m(10, 20), l(30, 40), l(10, 21), h()}, {},
       {"curve (10,20) (30,40) (10,21) (10,20)"}},
      {"re, axis-aligned: first and third corner, as they come",
       {m(50, 60), l(10, 60), l(10, 20), l(50, 20), h()}, {}, {"rect 50,60,10,20"}},
      {"re starting vertically",
       {m(10, 20), l(10, 60), l(50, 60), l(50, 20), h()}, {}, {"rect 10,20,50,60"}},
      {"re under a translation: page-space corners",
       {m(0, 0), l(10, 0), l(10, 5), l(0, 5), h()}, Matrix{1, 0, 0, 1, 100, 200},
       {"rect 100,200,110,205"}},
      {"re rotated by 45 degrees is a curve of five points",
       {m(0, 0), l(2, 0), l(2, 2), l(0, 2), h()}, kRotation45,
       {"curve (0,0) (2,2) (0,4) (-2,2) (0,0)"}},
      {"corners less than 1e-6 apart still make a rectangle",
       {m(0, 0), l(9e-7, 10), l(20, 10), l(20, 0), h()}, {}, {"rect 0,0,20,10"}},
      {"corners exactly 1e-6 apart do not",
       {m(0, 0), l(1e-6, 10), l(20, 10), l(20, 0), h()}, {},
       {"curve (0,0) (0.000001,10) (20,10) (20,0) (0,0)"}},
      {"m l l l l back to the start, axis-aligned",
       {m(0, 0), l(20, 0), l(20, 10), l(0, 10), l(0, 0)}, {}, {"rect 0,0,20,10"}},
      {"m l l l l stopping short",
       {m(0, 0), l(20, 0), l(20, 10), l(0, 10), l(0, 1)}, {},
       {"curve (0,0) (20,0) (20,10) (0,10) (0,1)"}},
      {"re followed by a line back to the start and a close",
       {m(0, 0), l(20, 0), l(20, 10), l(0, 10), l(0, 0), h()}, {}, {"rect 0,0,20,10"}},
      {"m l m l: two lines", {m(0, 0), l(1, 1), m(5, 5), l(6, 7)}, {},
       {"line (0,0)-(1,1)", "line (5,5)-(6,7)"}},
      {"m m l: the first move is dropped", {m(0, 0), m(5, 5), l(6, 7)}, {},
       {"line (5,5)-(6,7)"}},
      {"m l m: the trailing move is dropped", {m(0, 0), l(1, 1), m(5, 5)}, {},
       {"line (0,0)-(1,1)"}},
      {"a lone m is a one-point curve", {m(3, 4)}, {}, {"curve (3,4)"}},
      {"m h is a two-point curve", {m(3, 4), h()}, {}, {"curve (3,4) (3,4)"}},
      {"a path beginning with l records nothing", {l(3, 4), l(5, 6)}, {}, {}},
      {"a path beginning with c records nothing", {S::curve_to(1, 2, 3, 4, 5, 6)}, {}, {}},
      {"an empty path records nothing", {}, {}, {}},
      {"m c: the curve's end point", {m(0, 0), S::curve_to(1, 2, 3, 4, 5, 6)}, {},
       {"curve (0,0) (5,6)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(paint(c.path, c.ctm), c.expected);
  }
}

// The trim compares points only after the CTM has mapped them, with exact equality.
TEST(PaintPath, TheTrimComparesTransformedPointsExactly) {
  // 0.1 + 0.2 and 0.3 differ as doubles: the line does not return exactly, so no trim.
  EXPECT_EQ(paint({m(0.3, 0), l(5, 5), l(0.1 + 0.2, 0), h()}),
            (std::vector<std::string>{"curve (0.3,0) (5,5) (0.30000000000000004,0) (0.3,0)"}));
  // Two user-space points that the matrix maps onto one page-space point are equal.
  EXPECT_EQ(paint({m(1, 0), l(5, 5), l(1, 3), h()}, Matrix{1, 0, 0, 0, 0, 0}),
            (std::vector<std::string>{"line (1,0)-(5,0)"}));
}

// Each range is half-open, begins at an m directly followed by a non-m and runs to the next m or
// the end; a lone or trailing m and any leading non-m letters give no range, so "mmlmmcm" yields
// [1,3) and [4,6).
TEST(PaintPath, SplitMatchesThePatternMPlusNonMRuns) {
  struct Case {
    const char* shape;
    std::vector<OpRange> expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"m", {}},
      {"mm", {}},
      {"ml", {{0, 2}}},
      {"mlmlh", {{0, 2}, {2, 5}}},
      {"mmlmmcm", {{1, 3}, {4, 6}}},
      {"lmlh", {{1, 4}}},
      {"hhmcclm", {{2, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(split_subpaths(c.shape), c.expected);
  }
}

// Each operation keeps its letter, its operand count and its operands in order; a close has
// neither count nor operands.
TEST(PaintPath, SegmentsBecomeOperationsWithTheirNumbers) {
  const std::vector<PathOp> ops = path_segments_to_path_ops(
      std::vector<PathSegment>{m(1, 2), l(3, 4), S::curve_to(5, 6, 7, 8, 9, 10), h()});
  ASSERT_EQ(ops.size(), 4U);
  EXPECT_EQ(ops[0], (PathOp{'m', 2, {1, 2}}));
  EXPECT_EQ(ops[1], (PathOp{'l', 2, {3, 4}}));
  EXPECT_EQ(ops[2], (PathOp{'c', 6, {5, 6, 7, 8, 9, 10}}));
  EXPECT_EQ(ops[3], (PathOp{'h', 0, {}}));
}

TEST(PaintPath, RecordsCarryStyleOriginalPathAndDashing) {
  // The page matrix doubles and then shifts x by 10, so (5,0) becomes (20,0) and the curve's
  // control points (1,1) and (2,2) become (12,2) and (14,4).
  RecordedPage<PDFPageAggregator> page(Matrix{2, 0, 0, 2, 10, 0});
  PDFGraphicState gs;
  gs.linewidth = 1.5;
  gs.scolor = Color::rgb(1, 0, 0);
  gs.ncolor = Color::cmyk(0, 0, 0, 1);
  gs.dash = PDFDash{{3, 1}, 0.5};
  // A closed triangle: the original path keeps every operation, even those the trim drops.
  page.device.paint_path(gs, true, true, true,
                         std::vector<PathSegment>{m(0, 0), l(5, 0), S::curve_to(1, 1, 2, 2, 3, 3),
                                                  l(0, 0), h()});
  PDFGraphicState plain;
  page.device.paint_path(plain, false, true, false,
                         std::vector<PathSegment>{m(0, 0), l(1, 0)});
  page.device.end_page(0);
  const LTPage& result = page.device.get_result();
  ASSERT_EQ(result.container.items.size(), 2U);

  const auto* curve = std::get_if<LTCurve>(&result.container.items[0]);
  ASSERT_NE(curve, nullptr);
  // The curve contributes only its end point, (3,3) mapped to (16,6), and the return to the start
  // appears once, as the final (10,0).
  EXPECT_EQ(curve->pts, (std::vector<Point>{{10, 0}, {20, 0}, {16, 6}, {10, 0}}));
  EXPECT_EQ(curve->linewidth, 1.5);
  EXPECT_TRUE(curve->stroke);
  EXPECT_TRUE(curve->fill);
  EXPECT_TRUE(curve->evenodd);
  EXPECT_EQ(curve->stroking_color, (ColorComponents{1, 0, 0}));
  // RGB colour keeps three components and CMYK four, in the order they were given.
  EXPECT_EQ(curve->non_stroking_color, (ColorComponents{0, 0, 0, 1}));
  const OriginalPath expected_path = {{'m', {{10, 0}}},
                                      {'l', {{20, 0}}},
                                      {'c', {{12, 2}, {14, 4}, {16, 6}}},
                                      {'l', {{10, 0}}},
                                      {'h', {}}};
  EXPECT_EQ(curve->original_path, expected_path);
  EXPECT_EQ(curve->dashing_style, (DashingStyle{{3, 1}, 0.5}));
  EXPECT_EQ(curve->mcid, std::nullopt);
  EXPECT_EQ(curve->tag, std::nullopt);

  const auto* line = std::get_if<LTLine>(&result.container.items[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->curve.dashing_style, std::nullopt);
  // The original path is mapped as well: (1,0) doubled and shifted becomes (12,0).
  EXPECT_EQ(line->curve.original_path, (OriginalPath{{'m', {{10, 0}}}, {'l', {{12, 0}}}}));
  // A default graphic state has no dash, and its stroking colour is the single component 0.
  EXPECT_EQ(line->curve.stroking_color, (ColorComponents{0}));
}

TEST(PaintPath, WithoutAPageThePathIsDropped) {
  PageArena arena;
  // Built directly, so no page is open when the first path is painted.
  PDFTableCollector device(std::nullopt, 1, arena);
  device.paint_path(PDFGraphicState(), true, false, false,
                    std::vector<PathSegment>{m(0, 0), l(1, 1)});
  device.begin_page(0, kLetter, Matrix{});
  device.end_page(0);
  const std::optional<ArenaPage> page = device.take_result();
  ASSERT_TRUE(page.has_value());
  // The path painted before begin_page does not appear on the page begun afterwards.
  EXPECT_TRUE(page->items.empty());
}

}  // namespace
}  // namespace veltrin::testing
