// The hOCR writer: header and footer, page, block and line elements, how characters make words
// (font, baseline and size tolerances, white space, annotations), and where a word still open at
// the end of a line, a block or a page is written.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/converter/hocr.hpp"
#include "writer_support.hpp"

namespace veltrin {
namespace {

using testing::glyph_at;
using testing::line_at;
using testing::page_of;
using testing::text_of;

// Collects what the writer writes after its header.
struct Hocr : testing::Captured<HOCRConverter> {
  explicit Hocr(bool stripcontrol = false)
      : Captured([](ByteBufferSink sink) {
          return HOCRConverter<ByteBufferSink>(std::move(sink), "utf-8", 1, std::nullopt);
        }) {
    converter.set_stripcontrol(stripcontrol);
  }
};

// A character of font F at x, on the baseline y0 = 700 of a 792-high page, 6 wide and 12 high.
LTChar at(std::string_view text, double x, std::string_view font = "F", double size = 12.0,
          double y0 = 700.0) {
  return glyph_at(text, Rect{x, y0, x + 6, y0 + 12}, font, size);
}

std::string word(std::string_view font, std::string_view size, std::string_view style,
                 std::string_view bbox, std::string_view text) {
  return "<span style='font:\"" + std::string(font) + "\"; font-size:" + std::string(size) + "; " +
         std::string(style) + "' class='ocrx_word' title='" + std::string(bbox) + "; x_font " +
         std::string(font) + "; x_fsize " + std::string(size) + "'>" + std::string(text) +
         "</span>";
}

// The words and what lies between them when the elements make one line on a 612 x 792 page.
std::string line_output(std::vector<TextLineElement> elements, bool stripcontrol = false) {
  Hocr hocr(stripcontrol);
  std::vector<LTItem> items;
  items.emplace_back(TextLineType(line_at(Rect{0, 700, 100, 712}, std::move(elements))));
  hocr.converter.receive_layout(page_of(1, Rect{0, 0, 612, 792}, std::move(items)));
  std::string out = hocr.take();
  const std::string start =
      "<div class='ocr_page' id='1' title='bbox 0 0 612 792'>\n"
      "<span class='ocr_line' title='bbox 0 80 100 92'>";
  const std::string end = "</span>\n</div>\n";
  EXPECT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  return out.substr(start.size(), out.size() - start.size() - end.size());
}

TEST(HocrWriter, HeaderIsEightWritesAndFooterEndsTheDocument) {
  for (const std::string codec : {"utf-8", ""}) {
    SCOPED_TRACE(codec);
    std::vector<std::string> writes;
    HOCRConverter<testing::RecordingSink> converter(testing::RecordingSink{&writes}, codec, 1,
                                                    std::nullopt);
    const std::string charset = codec.empty() ? "" : " charset='utf-8'";
    EXPECT_EQ(writes,
              (std::vector<std::string>{
                  "<html xmlns='http://www.w3.org/1999/xhtml' xml:lang='en' lang='en'" + charset +
                      ">\n",
                  "<head>\n",
                  "<title></title>\n",
                  "<meta http-equiv='Content-Type' content='text/html;charset=utf-8' />\n",
                  "<meta name='ocr-system' content='veltrin' />\n",
                  "  <meta name='ocr-capabilities' content='ocr_page ocr_block ocr_line "
                  "ocrx_word'/>\n",
                  "</head>\n",
                  "<body>\n"}));
    writes.clear();
    converter.close();
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "<!-- comment in the following line to debug -->\n",
                          "<!--<script src='hocr-viewer.js'></script>--></body></html>\n"}));
  }
}

TEST(HocrWriter, CharactersMakeWordsWithTheirStyle) {
  EXPECT_EQ(line_output({at("a", 10, "Times-BoldItalic"), at("b", 16, "Times-BoldItalic"),
                         at("c", 22, "Times-BoldItalic"), LTAnno(" "), at("d", 30, "Helv", 9.5)}),
            word("Times-BoldItalic", "12", "font-style: italic; font-weight: bold; ",
                 "bbox 10 80 28 92", "abc") +
                " " + word("Helv", "9.5", "", "bbox 30 80 36 92", "d"));
  // Words come in display order, presentation forms folded.
  EXPECT_EQ(line_output({at("\xD7\x90", 10), at("\xD7\x91", 16), at("\xEF\xBB\xBB", 22)}),
            word("F", "12", "", "bbox 10 80 28 92", "\xD9\x84\xD8\xA7\xD7\x91\xD7\x90"));
  EXPECT_EQ(line_output({at("a", 10), at("\xEF\xBB\xBB", 16)}),
            word("F", "12", "", "bbox 10 80 22 92", "a\xD9\x84\xD8\xA7"));
  EXPECT_EQ(line_output({at("<&", 10, "F'Italic")}),
            word("F&#x27;Italic", "12", "font-style: italic; ", "bbox 10 80 16 92", "&lt;&amp;"));
}

TEST(HocrWriter, FontNamesCannotLeaveTheirCssStringOrAddProperties) {
  // The browser undoes the HTML escaping before CSS sees the style, so a quote would end the
  // font string; a ";" would add hOCR properties to the title.
  EXPECT_EQ(line_output({at("a", 10, "x\"; background:url(http://e/x); x_wconf 99")}),
            word("x background:url(http://e/x) x_wconf 99", "12", "", "bbox 10 80 16 92", "a"));
  EXPECT_EQ(line_output({at("a", 10, "Arial,Bold\\\n\x7f")}),
            word("Arial,Bold", "12", "font-weight: bold; ", "bbox 10 80 16 92", "a"));
}

TEST(HocrWriter, WhatContinuesAWord) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    LTChar second;
    std::size_t words;
  };
  const std::vector<Case> cases = {
      {"same font, baseline and size", at("b", 16), 1},
      {"size 0.0005 larger", at("b", 16, "F", 12.0005), 1},
      {"size 0.002 larger", at("b", 16, "F", 12.002), 2},
      {"baseline 0.0005 lower", at("b", 16, "F", 12.0, 699.9995), 1},
      {"baseline 0.002 higher", at("b", 16, "F", 12.0, 700.002), 2},
      {"another font", at("b", 16, "G"), 2},
      {"a NaN size counts as within", at("b", 16, "F", kNaN), 1},
      {"a NaN baseline counts as within", at("b", 16, "F", 12.0, kNaN), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = line_output({at("a", 10), c.second});
    std::size_t words = 0;
    for (auto i = out.find("ocrx_word"); i != std::string::npos; i = out.find("ocrx_word", i + 1)) {
      ++words;
    }
    EXPECT_EQ(words, c.words) << out;
  }
}

TEST(HocrWriter, WhiteSpaceAndAnnotationsEndWords) {
  // A white-space character ends the word and is written as it is.
  EXPECT_EQ(line_output({at("a", 10), at(" ", 16), at("b", 22)}),
            word("F", "12", "", "bbox 10 80 16 92", "a") + " " +
                word("F", "12", "", "bbox 22 80 28 92", "b"));
  // White space opening a word stays in it, trimmed from its text but not from its box.
  EXPECT_EQ(line_output({at("\xE3\x80\x80", 10), at("a", 16)}),
            word("F", "12", "", "bbox 10 80 22 92", "a"));
  EXPECT_EQ(line_output({at(" ", 10)}), word("F", "12", "", "bbox 10 80 16 92", ""));
  // Annotation text is not escaped; control characters go when asked.
  EXPECT_EQ(line_output({at("a", 10), LTAnno("<\x07>\t")}, true),
            word("F", "12", "", "bbox 10 80 16 92", "a") + "<>\t");
  EXPECT_EQ(line_output({LTAnno("\x07"), at(" ", 10), at("b", 16, "G")}, false),
            "\xEF\xBF\xBD" + word("F", "12", "", "bbox 10 80 16 92", "") +
                word("G", "12", "", "bbox 16 80 22 92", "b"));
}

// Characters XML does not allow never reach the document: in words and between them they are
// removed with stripcontrol and written as U+FFFD without; font names lose them.
TEST(HocrWriter, IllegalCharacters) {
  struct Case {
    bool stripcontrol;
    std::string_view between;
    std::string_view word;
  };
  for (const Case& c : std::vector<Case>{{true, "", "ab"},
                                         {false, "\xEF\xBF\xBD", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"}}) {
    SCOPED_TRACE(c.stripcontrol);
    const std::string_view nul("\0", 1);
    EXPECT_EQ(line_output({at("a", 10, "F\x01\xEF\xBF\xBF"), at("\x03", 16, "F\x01\xEF\xBF\xBF"),
                           at("\xEF\xBF\xBF", 22, "F\x01\xEF\xBF\xBF"), at("b", 28, "F\x01\xEF\xBF\xBF"),
                           LTAnno(nul)},
                          c.stripcontrol),
              word("F", "12", "", "bbox 10 80 34 92", c.word) + std::string(c.between));
  }
}

// A word open when its line, block or page ends is written inside it, measured on its own page.
TEST(HocrWriter, OpenWordsAreWrittenBeforeTheirElementCloses) {
  Hocr hocr;
  std::vector<LTItem> first;
  first.emplace_back(TextLineType(line_at(Rect{10, 700, 16, 712}, {at("a", 10)})));
  LTFigure figure("Fm", FormRect{0, 0, 612, 792}, Matrix{});
  figure.add(at("p", 20));
  first.emplace_back(Owned<LTFigure>(std::move(figure)));
  hocr.converter.receive_layout(page_of(1, Rect{0, 0, 612, 792}, std::move(first)));
  EXPECT_EQ(hocr.take(),
            "<div class='ocr_page' id='1' title='bbox 0 0 612 792'>\n"
            "<span class='ocr_line' title='bbox 10 80 16 92'>" +
                word("F", "12", "", "bbox 10 80 16 92", "a") + "</span>\n" +
                word("F", "12", "", "bbox 20 80 26 92", "p") + "</div>\n");

  std::vector<LTItem> second;
  second.emplace_back(at("q", 10, "F", 12.0, 500.0));
  LTTextBoxHorizontal box;
  box.component = LTComponent{5, 5, 50, 50};
  box.index = 2;
  second.emplace_back(TextBoxType(std::move(box)));
  hocr.converter.receive_layout(page_of(2, Rect{0, 0, 612, 600}, std::move(second)));
  EXPECT_EQ(hocr.take(), "<div class='ocr_page' id='2' title='bbox 0 0 612 600'>\n"
                         "<div class='ocr_block' id='2' title='bbox 5 550 50 595'>\n" +
                             word("F", "12", "", "bbox 10 88 16 100", "q") +
                             "</div>\n</div>\n");
  EXPECT_EQ(hocr.converter.pageno(), 3);

  // A word begun outside any page is written when the document closes.
  hocr.converter.render_item(at("z", 1));
  EXPECT_TRUE(hocr.converter.within_chars());
  hocr.converter.close();
  EXPECT_EQ(hocr.take(), word("F", "12", "", "bbox 1 -112 7 -100", "z") +
                             "<!-- comment in the following line to debug -->\n"
                             "<!--<script src='hocr-viewer.js'></script>--></body></html>\n");
}

TEST(HocrWriter, BlocksHoldTheirLines) {
  Hocr hocr;
  LTTextBoxHorizontal box;
  box.add(line_at(Rect{10, 700, 22, 712}, {at("a", 10), at("b", 16), LTAnno("\n")}));
  box.add(line_at(Rect{10, 680, 16, 692}, {at("c", 10, "F", 12.0, 680.0), LTAnno("\n")}));
  box.index = 0;
  std::vector<LTItem> items;
  items.emplace_back(TextBoxType(std::move(box)));
  items.emplace_back(
      LTCurve(1.0, {{0, 0}, {1, 1}}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTImage("I", Rect{0, 0, 1, 1}, {}, false, 8, {}));
  hocr.converter.receive_layout(page_of(1, Rect{0, 0, 612, 792}, std::move(items)));
  EXPECT_EQ(hocr.take(), "<div class='ocr_page' id='1' title='bbox 0 0 612 792'>\n"
                         "<div class='ocr_block' id='0' title='bbox 10 80 22 112'>\n"
                         "<span class='ocr_line' title='bbox 10 80 22 92'>" +
                             word("F", "12", "", "bbox 10 80 22 92", "ab") +
                             "\n</span>\n"
                             "<span class='ocr_line' title='bbox 10 100 16 112'>" +
                             word("F", "12", "", "bbox 10 100 16 112", "c") +
                             "\n</span>\n"
                             "</div>\n</div>\n");
}

}  // namespace
}  // namespace veltrin
