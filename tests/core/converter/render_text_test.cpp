// Text rendering into characters: positions, spacing, invisible text, the placeholder glyph of a
// missing font, vertical fonts and the upright flag.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/converter/render_text.hpp"
#include "core/font/cid_font.hpp"
#include "core/utils/matrix.hpp"
#include "device_support.hpp"

namespace veltrin::testing {
namespace {

PDFObject name(std::string text) { return PDFObject::name(std::move(text)); }
PDFObject integer(std::int64_t value) { return PDFObject::integer(value); }

// A one-byte font: space 250, A 500, B 600 thousandths; descent -200 thousandths by default.
std::shared_ptr<const PDFCIDFont> simple_font(std::int64_t descent = -200) {
  PDFArray widths(35, integer(0));
  widths[0] = integer(250);
  widths[33] = integer(500);
  widths[34] = integer(600);
  PDFDict descriptor{{"Descent", integer(descent)}, {"FontName", name("TestSans")}};
  PDFDict spec{{"Subtype", name("Type1")},
               {"BaseFont", name("TestSans")},
               {"FirstChar", integer(32)},
               {"Widths", PDFObject::array(widths)},
               {"FontDescriptor", PDFObject::dict(descriptor)}};
  return std::make_shared<const PDFCIDFont>(PDFCIDFont::create(spec));
}

// A two-byte font: CID 32 is 250 thousandths wide, every other CID 1000.
std::shared_ptr<const PDFCIDFont> two_byte_font() {
  PDFDict spec{{"Subtype", name("CIDFontType0")},
               {"Encoding", name("Identity-H")},
               {"W", PDFObject::array({integer(32), PDFObject::array({integer(250)})})}};
  return std::make_shared<const PDFCIDFont>(PDFCIDFont::new_with_ttf_and_cid2unicode(
      spec, std::nullopt, std::nullopt, true, std::string("F2"), nullptr));
}

// A vertical two-byte font with the default metrics: advance -1000, vertical origin 880.
std::shared_ptr<const PDFCIDFont> vertical_font() {
  PDFDict spec{{"Subtype", name("CIDFontType0")}, {"Encoding", name("Identity-V")}};
  return std::make_shared<const PDFCIDFont>(PDFCIDFont::new_with_ttf_and_cid2unicode(
      spec, std::nullopt, std::nullopt, true, std::string("FV"), nullptr));
}

PDFTextSeqItem text(std::string_view bytes) {
  return PDFTextSeqItem::bytes(Bytes(bytes.begin(), bytes.end()));
}
PDFTextSeqItem num(double n) { return PDFTextSeqItem::number(n); }

PDFTextState state_with(std::shared_ptr<const PDFCIDFont> font, double fontsize) {
  PDFTextState ts;
  ts.font = std::move(font);
  ts.fontsize = fontsize;
  return ts;
}

struct Rendered {
  std::vector<LTChar> chars;
  Point position;
};

// Renders each sequence in turn with the same text state on one page and returns the
// characters recorded and the final position.
Rendered render(PDFTextState& ts, const std::vector<std::vector<PDFTextSeqItem>>& seqs,
                const Matrix& ctm = {}) {
  RecordedPage<PDFPageAggregator> page(ctm);
  for (const auto& seq : seqs) {
    page.device.render_string(ts, seq, PDFColorSpace(), PDFGraphicState());
  }
  page.device.end_page(0);
  Rendered out;
  for (const LTItem& item : page.device.get_result().container.items) {
    if (const auto* ch = std::get_if<LTChar>(&item)) out.chars.push_back(*ch);
  }
  out.position = ts.linematrix;
  return out;
}

TEST(RenderText, AdjustmentCharSpacingAndAdvance) {
  PDFTextState ts = state_with(simple_font(), 10.0);
  ts.charspace = 1.0;
  const Rendered r = render(ts, {{text("A"), num(-250), text("B")}});
  ASSERT_EQ(r.chars.size(), 2U);
  const LTChar& a = r.chars[0];
  const LTChar& b = r.chars[1];
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(a.fontname, "TestSans");
  EXPECT_DOUBLE_EQ(a.adv, 5.0);
  // The box runs from the descent to one font size above it.
  EXPECT_DOUBLE_EQ(a.x0(), 0.0);
  EXPECT_DOUBLE_EQ(a.y0(), -2.0);
  EXPECT_DOUBLE_EQ(a.x1(), 5.0);
  EXPECT_DOUBLE_EQ(a.y1(), 8.0);
  EXPECT_DOUBLE_EQ(a.size, 10.0);
  // A's advance, 2.5 for the -250, then one character space.
  EXPECT_DOUBLE_EQ(b.x0(), 5.0 + 2.5 + 1.0);
  EXPECT_DOUBLE_EQ(b.matrix.e, 8.5);
  EXPECT_DOUBLE_EQ(b.x1(), 8.5 + 6.0);
  // No character space after the last glyph.
  EXPECT_DOUBLE_EQ(r.position.x, 14.5);
  EXPECT_EQ(r.position.y, 0.0);
}

// Math and symbol fonts declare the depth of their largest glyph as Descent (TeX's cmsy10 -960):
// their characters are boxed like text so that they stay on the line they are set on.
TEST(RenderText, BoxDescentOfSymbolFonts) {
  struct Case {
    std::int64_t descent;
    double y0;
  };
  for (const Case& c : std::vector<Case>{{-200, -2.0}, {-500, -5.0}, {-501, -2.5}, {-960, -2.5},
                                         {-2960, -2.5}, {100, 1.0}}) {
    SCOPED_TRACE(c.descent);
    PDFTextState ts = state_with(simple_font(c.descent), 10.0);
    const Rendered r = render(ts, {{text("A")}});
    ASSERT_EQ(r.chars.size(), 1U);
    EXPECT_DOUBLE_EQ(r.chars[0].y0(), c.y0);
    EXPECT_DOUBLE_EQ(r.chars[0].y1(), c.y0 + 10.0);
    // The font itself still gives its own descent.
    EXPECT_DOUBLE_EQ(ts.font->get_descent(), c.descent / 1000.0);
  }
}

TEST(RenderText, WordSpacingUnderHorizontalScaling) {
  struct Case {
    const char* what;
    std::shared_ptr<const PDFCIDFont> font;
    std::string bytes;
    double expected_x;
  };
  // Scaling 50: the space advances 0.5 * 10 * 0.25 = 1.25, the word space 2 * 0.5 = 1.0, the
  // character space 1 * 0.5 = 0.5 comes before the second glyph.
  const std::vector<Case> cases = {
      {"one-byte space", simple_font(), " A", 1.25 + 1.0 + 0.5},
      {"two-byte CID 32", two_byte_font(), std::string("\x00\x20\x00\x41", 4), 1.25 + 1.0 + 0.5},
      {"two-byte CID 288 is no space", two_byte_font(), std::string("\x01\x20\x00\x41", 4),
       5.0 + 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PDFTextState ts = state_with(c.font, 10.0);
    ts.scaling = 50.0;
    ts.wordspace = 2.0;
    ts.charspace = 1.0;
    const Rendered r = render(ts, {{text(c.bytes)}});
    ASSERT_EQ(r.chars.size(), 2U);
    EXPECT_DOUBLE_EQ(r.chars[1].matrix.e, c.expected_x);
  }
}

// Invisible text moves the position exactly as the same text drawn would (spacing, scaling,
// kerning numbers, vertical writing, no font), so the text after it keeps its place.
TEST(RenderText, InvisibleTextRecordsNothingButMovesThePosition) {
  struct Case {
    const char* what;
    std::shared_ptr<const PDFCIDFont> font;
    std::vector<PDFTextSeqItem> seq;
    std::string next;  // one glyph drawn after it
  };
  const std::string two_byte_b("\x00\x42", 2);
  const std::vector<Case> cases = {
      {"Tj", simple_font(), {text("AB A")}, "B"},
      {"TJ with kerning", simple_font(), {text("A"), num(-250), text(" B"), num(120), text("A")},
       "B"},
      {"two-byte", two_byte_font(), {text(std::string("\x00\x20\x00\x41", 4))}, two_byte_b},
      {"vertical", vertical_font(),
       {text(std::string("\x00\x41", 2)), num(300), text(std::string("\x00\x20", 2))},
       two_byte_b},
      {"no font", nullptr, {text("AB"), num(-100), text(" ")}, "B"},
  };
  for (const Case& c : cases) {
    for (const int mode : {3, 7}) {
      SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
      const auto with_spacing = [&](int render) {
        PDFTextState ts = state_with(c.font, 10.0);
        ts.linematrix = Point{3.0, 4.0};
        ts.charspace = 1.0;
        ts.wordspace = 2.0;
        ts.scaling = 80.0;
        ts.render = render;
        return ts;
      };
      PDFTextState drawn = with_spacing(0);
      const Rendered visible = render(drawn, {c.seq});
      ASSERT_FALSE(visible.chars.empty());

      PDFTextState ts = with_spacing(mode);
      RecordedPage<PDFPageAggregator> page;
      page.device.render_string(ts, c.seq, PDFColorSpace(), PDFGraphicState());
      EXPECT_EQ(ts.linematrix, visible.position);
      EXPECT_NE(ts.linematrix, (Point{3.0, 4.0}));
      // The next visible string starts where the drawn one would have ended.
      ts.render = 0;
      page.device.render_string(ts, std::vector{text(c.next)}, PDFColorSpace(),
                                PDFGraphicState());
      page.device.end_page(0);
      const auto& items = page.device.get_result().container.items;
      ASSERT_EQ(items.size(), 1U);
      const auto& b = std::get<LTChar>(items[0]);
      EXPECT_DOUBLE_EQ(b.matrix.e, visible.position.x);
      EXPECT_DOUBLE_EQ(b.matrix.f, visible.position.y);
    }
  }
}

TEST(RenderText, WithoutAFontEachByteIsAPlaceholderGlyph) {
  PDFTextState ts = state_with(nullptr, 10.0);
  ts.fontname = "F9";
  ts.rise = 1.0;
  const Rendered r = render(ts, {{text("A\n")}});
  ASSERT_EQ(r.chars.size(), 2U);
  EXPECT_EQ(r.chars[0].text, "A");
  EXPECT_EQ(r.chars[1].text, "(cid:10)");
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const LTChar& ch = r.chars[i];
    EXPECT_EQ(ch.fontname, "F9");
    EXPECT_DOUBLE_EQ(ch.adv, 6.0);
    EXPECT_DOUBLE_EQ(ch.x0(), 6.0 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(ch.x1(), 6.0 * static_cast<double>(i + 1));
    // From a quarter font size below the rise to three quarters above it.
    EXPECT_DOUBLE_EQ(ch.y0(), 1.0 - 2.5);
    EXPECT_DOUBLE_EQ(ch.y1(), 1.0 + 7.5);
    EXPECT_DOUBLE_EQ(ch.size, 10.0);
    EXPECT_TRUE(ch.upright);
  }
  EXPECT_DOUBLE_EQ(r.position.x, 12.0);

  PDFTextState unnamed = state_with(nullptr, 10.0);
  const Rendered u = render(unnamed, {{text("x")}});
  ASSERT_EQ(u.chars.size(), 1U);
  EXPECT_EQ(u.chars[0].fontname, "unknown");
}

TEST(RenderText, PlaceholderBoxesAreTheMatrixMappedBox) {
  // Skewed text at a position that makes the placement arithmetic round: the box computed once
  // per operation must give the bits the direct mapping gives.
  PDFTextState ts = state_with(nullptr, 11.3);
  ts.matrix = Matrix{0.7, 0.3, -0.2, 1.1, 0.1, 0.7};
  ts.linematrix = Point{1.0 / 3.0, 0.1};
  ts.scaling = 93.0;
  ts.rise = 0.3;
  const Rendered r = render(ts, {{text("abc")}}, Matrix{1.5, 0.1, 0.2, 1.3, 7.7, 9.1});
  ASSERT_EQ(r.chars.size(), 3U);
  const double width = (11.3 * 0.93) * 0.6;
  const double y0 = 0.3 + 11.3 * -0.25;
  for (const LTChar& ch : r.chars) {
    EXPECT_EQ(ch.bbox(), apply_matrix_rect(ch.matrix, Rect{0.0, y0, width, 11.3 + y0}));
  }
}

TEST(RenderText, UndefinedGlyphTextIsCidInDecimal) {
  PDFTextState ts = state_with(two_byte_font(), 10.0);
  const Rendered r = render(ts, {{text(std::string("\x12\x34", 2))}});
  ASSERT_EQ(r.chars.size(), 1U);
  EXPECT_EQ(r.chars[0].text, "(cid:4660)");
  EXPECT_EQ(r.chars[0].fontname, "F2");
  EXPECT_EQ(handle_undefined_char(4294967295U), "(cid:4294967295)");
}

TEST(RenderText, VerticalFontMovesDown) {
  PDFTextState ts = state_with(vertical_font(), 10.0);
  ts.charspace = 0.5;
  const Rendered r = render(ts, {{text(std::string("\x00\x01", 2)), num(100),
                                  text(std::string("\x00\x02", 2))}});
  ASSERT_EQ(r.chars.size(), 2U);
  const LTChar& first = r.chars[0];
  // Advance -10; origin half a font size left and 1.2 above: (-5, 1.2 - 10) to (5, 1.2).
  EXPECT_DOUBLE_EQ(first.adv, -10.0);
  EXPECT_DOUBLE_EQ(first.x0(), -5.0);
  EXPECT_DOUBLE_EQ(first.x1(), 5.0);
  EXPECT_DOUBLE_EQ(first.y0(), -8.8);
  EXPECT_DOUBLE_EQ(first.y1(), 1.2);
  // A vertical glyph's size is its width.
  EXPECT_DOUBLE_EQ(first.size, 10.0);
  // -10 for the advance, -1 for the adjustment 100, +0.5 character space.
  const LTChar& second = r.chars[1];
  EXPECT_EQ(second.matrix.e, 0.0);
  EXPECT_DOUBLE_EQ(second.matrix.f, -10.5);
  EXPECT_DOUBLE_EQ(r.position.y, -20.5);
  EXPECT_EQ(r.position.x, 0.0);
}

TEST(RenderText, UprightNeedsPositiveScalingAndNoTurn) {
  struct Case {
    const char* what;
    Matrix text_matrix;
    double scaling;
    bool upright;
  };
  const std::vector<Case> cases = {
      {"plain", Matrix{}, 100.0, true},
      {"negative horizontal scaling", Matrix{}, -100.0, false},
      {"mirrored", Matrix{-1, 0, 0, 1, 0, 0}, 100.0, false},
      {"rotated 90 degrees", Matrix{0, 1, -1, 0, 0, 0}, 100.0, false},
      {"rotated -90 degrees", Matrix{0, -1, 1, 0, 0, 0}, 100.0, false},
      {"sheared but not turned", Matrix{1, 0, 0.5, 1, 0, 0}, 100.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool with_font : {true, false}) {
      PDFTextState ts = state_with(with_font ? simple_font() : nullptr, 10.0);
      ts.matrix = c.text_matrix;
      ts.scaling = c.scaling;
      const Rendered r = render(ts, {{text("A")}});
      ASSERT_EQ(r.chars.size(), 1U);
      EXPECT_EQ(r.chars[0].upright, c.upright) << with_font;
    }
  }
}

TEST(RenderText, EmptySequencesLeaveThePosition) {
  PDFTextState ts = state_with(simple_font(), 10.0);
  ts.linematrix = Point{7.0, 8.0};
  const Rendered r = render(ts, {{}, {text("")}});
  EXPECT_TRUE(r.chars.empty());
  EXPECT_EQ(r.position, (Point{7.0, 8.0}));
}

TEST(RenderText, CharactersCarryColoursAndColourSpaces) {
  PDFTextState ts = state_with(simple_font(), 10.0);
  PDFGraphicState gs;
  gs.ncolor = Color::rgb(0.25, 0.5, 1);
  gs.ncs = PDFColorSpace("DeviceRGB", 3);
  gs.scolor = Color::pattern_colored("P0");
  gs.scs = PDFColorSpace("Pattern", 1);
  RecordedPage<PDFPageAggregator> page;
  page.device.render_string(ts, std::vector{text("A")}, PDFColorSpace(), gs);
  page.device.end_page(0);
  const auto& ch = std::get<LTChar>(page.device.get_result().container.items.at(0));
  EXPECT_EQ(ch.non_stroking_color, (ColorComponents{0.25, 0.5, 1}));
  EXPECT_EQ(ch.stroking_color, ColorComponents{});
  EXPECT_EQ(ch.ncs, "DeviceRGB");
  EXPECT_EQ(ch.scs, "Pattern");
}

TEST(RenderText, WithoutAPageThePositionStillAdvances) {
  PageArena arena;
  PDFPageAggregator device(std::nullopt, 1, arena);
  PDFTextState ts = state_with(simple_font(), 10.0);
  device.render_string(ts, std::vector{text("AB")}, PDFColorSpace(), PDFGraphicState());
  EXPECT_DOUBLE_EQ(ts.linematrix.x, 11.0);
  PDFTextState none = state_with(nullptr, 10.0);
  device.render_string(none, std::vector{text("AB")}, PDFColorSpace(), PDFGraphicState());
  EXPECT_DOUBLE_EQ(none.linematrix.x, 12.0);
}

}  // namespace
}  // namespace veltrin::testing
