// Operator dispatch, graphics state and paths: content snippets and the device calls they make
// or the state they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "interp/interp_support.hpp"

namespace veltrin {
namespace {

using testing::InterpreterRun;

// A content snippet and the device calls it is expected to make, in order.
struct CallCase {
  const char* content;
  std::vector<std::string> calls;
};

// The device's text for the identity matrix, which Q restores when nothing else was set.
const std::string kIdentity = "(1.0, 0.0, 0.0, 1.0, 0.0, 0.0)";

// Each case runs on a fresh interpreter. Q without a matching q makes no call; cm uses the top six
// operands and does nothing when fewer are present or one is a name. n discards the path, so a
// later S paints an empty one.
TEST(Operators, DeviceCalls) {
  // In re and c a name reads as 0, while too few operands do nothing. v with no current point
  // starts from (0, 0). y repeats its end point as the second control point. " needs three
  // operands. EMC reaches the device even without a BMC, and MP and DP make no call.
  const std::vector<CallCase> cases = {
      {"", {}},
      {"q 2 0 0 2 10 10 cm Q",
       {"set_ctm (2.0, 0.0, 0.0, 2.0, 10.0, 10.0)", "set_ctm " + kIdentity}},
      {"Q", {}},
      {"q Q Q", {"set_ctm " + kIdentity}},
      {"1 2 3 4 5 6 7 cm", {"set_ctm (2.0, 3.0, 4.0, 5.0, 6.0, 7.0)"}},
      {"1 2 3 4 5 cm", {}},
      {"1 2 3 /x 5 6 cm", {}},
      // Painting.
      {"0 0 m 10 0 l S", {"paint_path stroke m(0.0, 0.0) l(10.0, 0.0)"}},
      {"0 0 m 1 0 l 1 1 l b*",
       {"paint_path stroke fill evenodd m(0.0, 0.0) l(1.0, 0.0) l(1.0, 1.0) h"}},
      {"S s f F f* B B* b b*",
       {"paint_path stroke", "paint_path stroke h", "paint_path fill", "paint_path fill",
        "paint_path fill evenodd", "paint_path stroke fill", "paint_path stroke fill evenodd",
        "paint_path stroke fill h", "paint_path stroke fill evenodd h"}},
      {"0 0 m 1 0 l n", {}},
      {"0 0 m 1 0 l n S", {"paint_path stroke"}},
      {"0 0 m 1 1 l W n S", {"paint_path stroke"}},
      // The path is not part of the saved state.
      {"0 0 m q 5 5 l Q 9 9 l f",
       {"set_ctm " + kIdentity, "paint_path fill m(0.0, 0.0) l(5.0, 5.0) l(9.0, 9.0)"}},
      // Operands before an unrecognised word go with it.
      {"1 2 foo m S", {"paint_path stroke"}},
      {"1 2 BX m EX S", {"paint_path stroke"}},
      // Path construction.
      {"1 2 re f", {"paint_path fill"}},
      {"0 0 /x 5 re f",
       {"paint_path fill m(0.0, 0.0) l(0.0, 0.0) l(0.0, 5.0) l(0.0, 5.0) h"}},
      {"1 2 3 4 re S",
       {"paint_path stroke m(1.0, 2.0) l(4.0, 2.0) l(4.0, 6.0) l(1.0, 6.0) h"}},
      {"5 5 m 10 10 20 20 v S",
       {"paint_path stroke m(5.0, 5.0) c(5.0, 5.0, 10.0, 10.0, 20.0, 20.0)"}},
      {"10 10 20 20 v S", {"paint_path stroke c(0.0, 0.0, 10.0, 10.0, 20.0, 20.0)"}},
      {"1 2 3 4 5 6 c 7 8 9 10 y s",
       {"paint_path stroke c(1.0, 2.0, 3.0, 4.0, 5.0, 6.0) c(7.0, 8.0, 9.0, 10.0, 9.0, 10.0) h"}},
      {"1 2 3 4 5 c 1 2 3 v 1 2 3 y /x 2 m 1 l f", {"paint_path fill"}},
      {"1 /x 3 4 5 6 c f", {"paint_path fill c(1.0, 0.0, 3.0, 4.0, 5.0, 6.0)"}},
      // Text showing.
      {"(a) Tj", {"render_string (a)"}},
      {"5 Tj /x Tj", {}},
      {"() Tj", {"render_string ()"}},
      {"[(A) -250 /x (B)] TJ", {"render_string (A) -250.0 (B)"}},
      {"[] TJ", {"render_string"}},
      {"(A) TJ", {}},
      {"' (a) '", {"render_string (a)"}},
      {"1 (a) \"", {}},
      {"1 2 (a) \"", {"render_string (a)"}},
      {"1 2 /x \"", {"render_string ()"}},
      {"3 Tr (a) Tj", {"render_string (a)"}},
      // Marked content.
      {"5 BMC", {}},
      {"EMC", {"end_tag"}},
      {"/P BMC EMC", {"begin_tag P", "end_tag"}},
      {"/P 5 BDC", {"begin_tag P props"}},
      {"/P BDC BDC 1 2 BDC", {}},
      {"/P /Q MP /P << >> DP", {}},
      // Accepted and ignored.
      {"/CS0 CS /CS1 cs /Sh0 sh 1 0 d0 1 0 0 1 0 0 0 0 d1 ET /GS gs", {}},
  };
  // A failing case is reported with its content.
  for (const CallCase& c : cases) {
    InterpreterRun run;
    run.run(c.content);
    EXPECT_EQ(run.calls(), c.calls) << c.content;
  }
}

TEST(Operators, NoStreamsNoCalls) {
  InterpreterRun run;
  // With no streams the device sees no call at all.
  run.interp.execute({});
  EXPECT_TRUE(run.calls().empty());
}

TEST(Operators, PaintingEmptiesThePathAndCurrentPoint) {
  InterpreterRun run;
  run.run("0 0 m 10 0 l");
  EXPECT_EQ(run.interp.current_point, (Point{10, 0}));
  EXPECT_EQ(run.interp.curpath.size(), 2u);
  run.run("S");
  EXPECT_TRUE(run.interp.curpath.empty());
  EXPECT_FALSE(run.interp.current_point);
  run.run("1 2 3 4 re");
  // re sets the current point to the rectangle's corner (x, y), and h leaves it there.
  EXPECT_EQ(run.interp.current_point, (Point{1, 2}));
  run.run("h");
  EXPECT_EQ(run.interp.current_point, (Point{1, 2}));
  run.run("n");
  EXPECT_TRUE(run.interp.curpath.empty());
  EXPECT_FALSE(run.interp.current_point);
}

// The width is scaled by the matrix at the time w runs, 3 × 2 = 6, and a later cm does not change
// it.
TEST(Operators, LineStyle) {
  {
    InterpreterRun run;
    run.run("2 0 0 2 0 0 cm 3 w 0.5 0 0 0.5 0 0 cm");
    EXPECT_EQ(run.interp.graphicstate.linewidth, 6.0);
    run.run("/x w");
    EXPECT_EQ(run.interp.graphicstate.linewidth, 6.0);
  }
  {
    InterpreterRun run;  // a rotated, scaled matrix: sqrt(3^2 + 4^2)
    run.run("3 4 -4 3 0 0 cm 2 w");
    // The scale taken from the matrix is 5 here, so 2 w gives 10.
    EXPECT_EQ(run.interp.graphicstate.linewidth, 10.0);
  }
  struct DashCase {
    const char* content;
    std::optional<PDFDash> dash;
  };
  // d needs both operands, so [3 1] d alone changes nothing. A name in the array is dropped, a
  // non-array gives an empty array, and a name as the phase reads as 0.
  const std::vector<DashCase> dashes = {
      {"[3 1] d", std::nullopt},
      {"[3 /x 1] 2 d", PDFDash{{3, 1}, 2}},
      {"5 2 d", PDFDash{{}, 2}},
      {"[1.5] /x d", PDFDash{{1.5}, 0}},
  };
  for (const DashCase& c : dashes) {
    InterpreterRun run;
    run.run(c.content);
    EXPECT_EQ(run.interp.graphicstate.dash, c.dash) << c.content;
  }
  struct IntCase {
    const char* content;
    std::optional<std::int32_t> cap;
  };
  // J reads its operand like pop_int: integers are narrowed and reals are truncated or saturated.
  // A name leaves the cap unset.
  const std::vector<IntCase> caps = {
      {"4294967297 J", 1},
      {"3.9 J", 3},
      {"-100000000000000000000.0 J", std::numeric_limits<std::int32_t>::min()},
      {"/x J", std::nullopt},
  };
  for (const IntCase& c : caps) {
    InterpreterRun run;
    run.run(c.content);
    EXPECT_EQ(run.interp.graphicstate.linecap, c.cap) << c.content;
  }
  InterpreterRun run;
  // gs is accepted but leaves these fields as the other operators set them.
  run.run("2 j 10 M /Perceptual ri 0.5 i /GS1 gs");
  const PDFGraphicState& gs = run.interp.graphicstate;
  EXPECT_EQ(gs.linejoin, 2);
  EXPECT_EQ(gs.miterlimit, 10.0);
  EXPECT_EQ(gs.intent, "Perceptual");
  EXPECT_EQ(gs.flatness, 0.5);
}

TEST(Operators, SaveAndRestore) {
  InterpreterRun run;
  run.run("1 w 0.5 g q 2 w 1 0 0 RG 2 0 0 2 0 0 cm");
  // q pushes one saved state.
  EXPECT_EQ(run.interp.gstack.size(), 1u);
  run.run("Q");
  EXPECT_EQ(run.interp.graphicstate.linewidth, 1.0);
  EXPECT_EQ(run.interp.graphicstate.ncolor, Color::gray(0.5));
  // The stroke colour set after q returns to its default black.
  EXPECT_EQ(run.interp.graphicstate.scolor, Color::gray(0));
  EXPECT_EQ(run.interp.ctm, Matrix{});
  EXPECT_TRUE(run.interp.gstack.empty());
}

TEST(Operators, MatrixArithmeticIsFusedAsSpecified) {
  // Values chosen so that the fused and the plain products differ in the last bit.
  InterpreterRun run;
  run.run("0.1 0 0.3 1 0 0 cm 0.1 0.2 0 1 0 0 cm");
  // The a entry of the product is a·A + b·C, rounded once through fma.
  const double A = 0.1, C = 0.3, a = 0.1, b = 0.2;
  const double fused = std::fma(A, a, C * b);
  ASSERT_NE(fused, a * A + b * C);
  EXPECT_EQ(run.interp.ctm.a, fused);

  InterpreterRun td;
  td.run("0.1 0 0.3 1 0 0 Tm 0.1 0.2 Td");
  // Td adds tx·a + ty·c, fused, to e: fma(0.1, 0.1, 0.2 × 0.3) + 0.
  const double td_e = std::fma(0.1, 0.1, 0.2 * 0.3) + 0.0;
  ASSERT_NE(td_e, 0.1 * 0.1 + 0.2 * 0.3 + 0.0);
  EXPECT_EQ(td.interp.textstate.matrix.e, td_e);
  EXPECT_EQ(td.interp.textstate.matrix.f, std::fma(0.1, 0.0, 0.2 * 1.0) + 0.0);

  InterpreterRun big_td;
  big_td.run("0.1 0 0.3 1 0 0 Tm 0.1 0.2 TD");
  EXPECT_EQ(big_td.interp.textstate.matrix.e, td_e);
  // TD moves as Td does and also sets the leading, which reads 0.2 here.
  EXPECT_EQ(big_td.interp.textstate.leading, 0.2);

  InterpreterRun star;
  // With the leading at −0.1, T* moves by 0.1 in y, so e becomes fma(0.1, 0.1, 0.1).
  star.run("1 0 0.1 1 0.1 0 Tm -0.1 TL T*");
  const double star_e = std::fma(0.1, 0.1, 0.1);
  ASSERT_NE(star_e, 0.1 * 0.1 + 0.1);
  EXPECT_EQ(star.interp.textstate.matrix.e, star_e);
  EXPECT_EQ(star.interp.textstate.matrix.f, std::fma(0.1, 1.0, 0.0));
}

TEST(Operators, Colours) {
  using CS = PDFColorSpace;
  struct ColourCase {
    const char* content;
    Color scolor, ncolor;
    CS scs, ncs;
  };
  const CS gray("DeviceGray", 1), rgb("DeviceRGB", 3), cmyk("DeviceCMYK", 4);
  const Color black = Color::gray(0);
  // Too few operands do nothing and a name reads as 0. sc and SC choose gray, RGB or CMYK by their
  // operand count without changing the colour space, and scn and SCN ignore a leading name. The
  // Pattern space leaves both spaces as DeviceGray, and values are not clamped.
  const std::vector<ColourCase> cases = {
      {"0.5 G", Color::gray(0.5), black, gray, gray},
      {"/x g", black, black, gray, gray},
      {"1 0 RG", black, black, gray, gray},
      {"1 /x 0 RG", Color::rgb(1, 0, 0), black, rgb, gray},
      {"0.1 0.2 0.3 rg", black, Color::rgb(0.1, 0.2, 0.3), gray, rgb},
      {"0 0 0 1 k", black, Color::cmyk(0, 0, 0, 1), gray, cmyk},
      {"0 0 1 K", black, black, gray, gray},
      {"1 0 0 0 K", Color::cmyk(1, 0, 0, 0), black, cmyk, gray},
      {"0.2 0.4 sc", black, black, gray, gray},
      {"0.2 0.4 0.6 sc", black, Color::rgb(0.2, 0.4, 0.6), gray, gray},
      {"/P0 0.5 scn", black, Color::gray(0.5), gray, gray},
      {"/P0 scn", black, black, gray, gray},
      {"1 2 3 4 SCN", Color::cmyk(1, 2, 3, 4), black, gray, gray},
      {"1 0 0 RG 0.5 SC", Color::gray(0.5), black, rgb, gray},
      {"/Pattern CS /Pattern cs", black, black, gray, gray},
  };
  for (const ColourCase& c : cases) {
    InterpreterRun run;
    run.run(c.content);
    const PDFGraphicState& gs = run.interp.graphicstate;
    EXPECT_EQ(gs.scolor, c.scolor) << c.content;
    EXPECT_EQ(gs.ncolor, c.ncolor) << c.content;
    EXPECT_EQ(gs.scs, c.scs) << c.content;
    EXPECT_EQ(gs.ncs, c.ncs) << c.content;
  }
  // The colour space and the state reach the device with the string.
  InterpreterRun run;
  // The string is recorded with the fill colour space and a snapshot of the graphics state at the
  // moment Tj runs.
  run.run("0 0 1 rg 2 w (a) Tj");
  ASSERT_EQ(run.device.strings.size(), 1u);
  EXPECT_EQ(run.device.strings[0].ncs, rgb);
  EXPECT_EQ(run.device.strings[0].graphicstate.ncolor, Color::rgb(0, 0, 1));
  EXPECT_EQ(run.device.strings[0].graphicstate.linewidth, 2.0);
}

}  // namespace
}  // namespace veltrin
