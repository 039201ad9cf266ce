// Text operators: the text state they set, the moves of the text matrix, and the strings handed
// to the device with the state current at that moment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "interp/interp_support.hpp"

namespace veltrin {
namespace {

using testing::InterpreterRun;

// Builds a font from a dictionary holding only BaseFont, shared so that tests can compare the
// exact pointer the text state keeps.
std::shared_ptr<const PDFCIDFont> font_named(const std::string& basefont) {
  PDFDict spec;
  spec.emplace("BaseFont", PDFObject::name(basefont));
  return std::make_shared<const PDFCIDFont>(PDFCIDFont::create(spec));
}

// Each numeric operand sets its field directly, except TL, which stores the negated leading, so 14
// TL gives -14.
TEST(TextOperators, StateFields) {
  InterpreterRun run;
  run.run("1.5 Tc 2 Tw 90 Tz 14 TL 3 Tr 4 Ts");
  const PDFTextState& ts = run.interp.textstate;
  EXPECT_EQ(ts.charspace, 1.5);
  EXPECT_EQ(ts.wordspace, 2.0);
  EXPECT_EQ(ts.scaling, 90.0);
  EXPECT_EQ(ts.leading, -14.0);
  EXPECT_EQ(ts.render, 3);
  EXPECT_EQ(ts.rise, 4.0);
  // Operands of the wrong kind change nothing.
  run.run("/x Tc /x Tw /x Tz /x TL /x Tr /x Ts");
  EXPECT_EQ(run.interp.textstate.charspace, 1.5);
  EXPECT_EQ(run.interp.textstate.leading, -14.0);
  EXPECT_EQ(run.interp.textstate.render, 3);
}

// Tf needs a name and a size. With a single operand it does nothing, and after the non-numeric
// size /x the fontsize reads 12.0.
TEST(TextOperators, FontSelection) {
  InterpreterRun run;
  const auto f1 = font_named("Helvetica");
  run.interp.fontmap.emplace("F1", f1);
  run.run("/F1 Tf");  // one operand: nothing
  EXPECT_FALSE(run.interp.textstate.fontname);
  EXPECT_EQ(run.interp.textstate.font, nullptr);
  run.run("/F1 /x Tf");
  EXPECT_EQ(run.interp.textstate.fontname, "F1");
  EXPECT_EQ(run.interp.textstate.fontsize, 12.0);
  EXPECT_EQ(run.interp.textstate.font, f1);
  run.run("/F9 10 Tf");  // not in the map: the name changes, the font stays
  EXPECT_EQ(run.interp.textstate.fontname, "F9");
  EXPECT_EQ(run.interp.textstate.fontsize, 10.0);
  EXPECT_EQ(run.interp.textstate.font, f1);
  run.run("7 9 Tf");  // a number for the name: the empty name
  EXPECT_EQ(run.interp.textstate.fontname, "");
  EXPECT_EQ(run.interp.textstate.fontsize, 9.0);
  // BT resets the matrices only.
  run.run("14 TL 2 0 0 2 5 5 Tm BT");
  EXPECT_EQ(run.interp.textstate.matrix, Matrix{});
  EXPECT_EQ(run.interp.textstate.linematrix, Point{});
  EXPECT_EQ(run.interp.textstate.font, f1);
  EXPECT_EQ(run.interp.textstate.fontsize, 9.0);
  EXPECT_EQ(run.interp.textstate.leading, -14.0);
}

TEST(TextOperators, Positioning) {
  struct Case {
    const char* content;
    Matrix matrix;
    double leading;
  };
  // Each case starts from the identity matrix. T* and TD move down by the leading. TD also sets
  // the leading to minus its y, so 0 -14 TD gives -14. Td offsets go through the matrix: 10 5
  // under scale 2 adds 20 and 10 to 100 200, giving 120 210. A Tm with five operands or a name
  // among them changes nothing, and a ' with no string neither moves nor shows.
  const std::vector<Case> cases = {
      {"14 TL T*", {1, 0, 0, 1, 0, -14}, -14},
      {"0 -14 TD", {1, 0, 0, 1, 0, -14}, -14},
      {"2 0 0 2 100 200 Tm 10 5 Td", {2, 0, 0, 2, 120, 210}, 0},
      {"2 0 0 2 100 200 Tm 1 2 3 4 5 Tm", {2, 0, 0, 2, 100, 200}, 0},
      {"2 0 0 2 100 200 Tm 1 2 3 /x 5 6 Tm", {2, 0, 0, 2, 100, 200}, 0},
      {"5 Td /x 5 TD", {}, 0},
      {"14 TL '", {}, -14},
      {"14 TL (a) '", {1, 0, 0, 1, 0, -14}, -14},
      {"10 TL 1 (a) \"", {}, -10},
      {"10 TL ET (a) Tj T* ET", {1, 0, 0, 1, 0, -10}, -10},
  };
  // A fresh run for each case, so no matrix or leading carries over from the case before.
  for (const Case& c : cases) {
    InterpreterRun run;
    run.run(c.content);
    EXPECT_EQ(run.interp.textstate.matrix, c.matrix) << c.content;
    EXPECT_EQ(run.interp.textstate.leading, c.leading) << c.content;
  }
}

// The quote operator takes word spacing 1 and character spacing 2, moves down by the leading of
// -12, then shows the string.
TEST(TextOperators, DoubleQuoteSetsSpacingThenShows) {
  InterpreterRun run;
  run.run("12 TL 1 2 (s) \"");
  const PDFTextState& ts = run.interp.textstate;
  EXPECT_EQ(ts.wordspace, 1.0);
  EXPECT_EQ(ts.charspace, 2.0);
  EXPECT_EQ(ts.matrix, (Matrix{1, 0, 0, 1, 0, -12}));
  ASSERT_EQ(run.device.strings.size(), 1u);
  // The device sees the state after the move and the new spacing.
  EXPECT_EQ(run.device.strings[0].textstate.matrix, (Matrix{1, 0, 0, 1, 0, -12}));
  EXPECT_EQ(run.device.strings[0].textstate.charspace, 2.0);
}

TEST(TextOperators, TheDeviceMovesTheLineMatrix) {
  InterpreterRun run;
  // The test device sets the line matrix to (50, 0) when it takes a string. A second Tj in a row
  // therefore starts at 50, while Td, T* and Tm each put it back at the origin first.
  run.device.move_linematrix_to = Point{50, 0};
  run.run("(a) Tj (b) Tj 0 0 Td (c) Tj (d) Tj T* (e) Tj (f) Tj 1 0 0 1 0 0 Tm (g) Tj");
  std::vector<Point> seen;
  for (const auto& s : run.device.strings) seen.push_back(s.textstate.linematrix);
  EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {50, 0}, {0, 0}, {50, 0}, {0, 0}, {50, 0},
                                      {0, 0}}));
  EXPECT_EQ(run.interp.textstate.linematrix, (Point{50, 0}));
}

// Each shown string carries the state as it stood at its Tj: the font is null before Tf and the F1
// font at size 8 after it.
TEST(TextOperators, ShownStringsCarryTheFontInForce) {
  InterpreterRun run;
  const auto f1 = font_named("Courier");
  run.interp.fontmap.emplace("F1", f1);
  run.run("(a) Tj /F1 8 Tf (b) Tj");
  ASSERT_EQ(run.device.strings.size(), 2u);
  EXPECT_EQ(run.device.strings[0].textstate.font, nullptr);
  EXPECT_EQ(run.device.strings[1].textstate.font, f1);
  EXPECT_EQ(run.device.strings[1].textstate.fontsize, 8.0);
}

}  // namespace
}  // namespace veltrin
