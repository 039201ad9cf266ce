// The HTML writer: header and footer, page stacking, each item kind in normal and exact
// layout, scaling, the debug colours, and names from the PDF kept out of CSS and URLs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/converter/html.hpp"
#include "writer_support.hpp"

namespace veltrin {
namespace {

using testing::glyph_at;
using testing::line_at;
using testing::hbox;
using testing::page_of;
using testing::text_of;

// Collects what the writer writes after its header.
struct Html : testing::Captured<HTMLConverter> {
  // pageno seeds the converter's page counter, which each received page raises by one; a debug
  // value of 1 adds the coloured outlines and box labels checked below.
  explicit Html(std::int32_t pageno = 1, std::int32_t debug = 0)
      : Captured([&](ByteBufferSink sink) {
          return HTMLConverter<ByteBufferSink>::with_debug(std::move(sink), "utf-8", pageno,
                                                           std::nullopt, debug);
        }) {}
};

TEST(HtmlWriter, HeaderNamesTheCharset) {
  for (const std::string codec : {"utf-8", ""}) {
    SCOPED_TRACE(codec);
    Bytes out;
    // The constructor writes the header at once, so out holds it before any page is received.
    HTMLConverter<ByteBufferSink> converter(ByteBufferSink(out), codec, 1, std::nullopt);
    const std::string meta =
        codec.empty() ? "<meta http-equiv=\"Content-Type\" content=\"text/html\">\n"
                      : "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
    EXPECT_EQ(text_of(out), "<html><head>\n" + meta + "</head><body>\n");
  }
}

TEST(HtmlWriter, PageInNormalLayoutWithDefaultColours) {
  Html html;
  std::vector<LTItem> items;
  // A character outside any text box becomes a span with its font and size; the font name loses
  // the part up to its plus, and & is escaped.
  items.emplace_back(glyph_at("&", Rect{10.9, 700, 16.9, 712}, "ABCDEF+Foo", 12.0));
  items.emplace_back(LTAnno("\n"));
  // The curve's box 10,10 to 20,30 gives top = 50 + 792 - 30 = 812 on a first page that starts 50
  // pixels down; the line and the rect after it have no entry in the expected text.
  items.emplace_back(
      LTCurve(1.0, {{10, 10}, {20, 30}}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTLine(1.0, {0, 0}, {1, 1}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTRect(1.0, Rect{0, 0, 1, 1}, true, false, false, std::nullopt, std::nullopt));
  // Image sizes are cut to whole pixels: 200.5 - 100 = 100.5 is written as 100, and the top is 50
  // + 792 - 650 = 192.
  items.emplace_back(LTImage("Im1", Rect{100, 500, 200.5, 650}, {}, false, 8, {}));
  // An empty text line on its own writes nothing.
  items.emplace_back(TextLineType(line_at(Rect{10, 700, 40, 712}, {})));
  // Characters inside a text box are written as bare escaped text in a div placed at the box, with
  // no font span.
  items.emplace_back(hbox({line_at(Rect{10, 700, 20, 712}, {glyph_at("a", Rect{10, 700, 15, 712}),
                                                            glyph_at("<", Rect{15, 700, 20, 712}),
                                                            LTAnno("\n")})}));
  LTFigure figure("Fm1", FormRect{0, 0, 50, 50}, Matrix{});
  // The size 9.99 is written as 9px, so font sizes are truncated rather than rounded.
  figure.add(glyph_at("x", Rect{1, 1, 2, 2}, "Bar", 9.99));
  figure.add(Owned<LTPage>(LTPage(9, Rect{0, 0, 1, 1}, 0.0)));  // writes nothing
  items.emplace_back(Owned<LTFigure>(std::move(figure)));
  LTPage page = page_of(1, Rect{0, 0, 612, 792}, std::move(items));
  std::vector<TextGroupElement> grouped;
  grouped.emplace_back(hbox({line_at(Rect{10, 700, 20, 712}, {})}));
  // Without debug output the groups add nothing to the page.
  page.container.groups.emplace();
  page.container.groups->emplace_back(std::move(grouped), false);

  html.converter.receive_layout(std::move(page));
  EXPECT_EQ(html.take(),
            "<span style=\"position:absolute; border: gray 1px solid; left:0px; top:50px; "
            "width:612px; height:792px;\"></span>\n"
            "<div style=\"position:absolute; top:50px;\"><a name=\"1\">Page 1</a></div>\n"
            "<span style=\"font-family: Foo; font-size:12px\">&amp;</span>"
            "\n"
            "<span style=\"position:absolute; border: black 1px solid; left:10px; top:812px; "
            "width:10px; height:20px;\"></span>\n"
            "<img src=\"Im1\" border=\"1\" style=\"position:absolute; left:100px; top:192px;\" "
            "width=\"100\" height=\"150\" />\n"
            "<div style=\"position:absolute; border: textbox 1px solid; writing-mode:lr-tb; "
            "left:10px; top:130px; width:10px; height:12px;\">a&lt;\n</div>"
            "<div style=\"position:absolute; border: figure 1px solid; writing-mode:lr-tb; "
            "left:0px; top:792px; width:50px; height:50px;\">"
            "<span style=\"font-family: Bar; font-size:9px\">x</span></div>");
  // Each page moves the offset down by its height and the 50-pixel margin: 50 + 792 + 50 = 892.
  EXPECT_EQ(html.converter.yoffset(), 892.0);
  EXPECT_EQ(html.converter.pageno(), 2);

  // The next page starts below the margin.
  html.converter.receive_layout(page_of(2, Rect{0, 0, 300, 600}, {}));
  EXPECT_EQ(html.take(),
            "<span style=\"position:absolute; border: gray 1px solid; left:0px; top:892px; "
            "width:300px; height:600px;\"></span>\n"
            "<div style=\"position:absolute; top:892px;\"><a name=\"2\">Page 2</a></div>\n");
  // The second page adds 600 + 50 to the 892 it started at.
  EXPECT_EQ(html.converter.yoffset(), 1542.0);
}

TEST(HtmlWriter, FooterLinksEveryPageWritten) {
  struct Case {
    std::int32_t pageno;
    int pages;
    std::string links;
  };
  // Links run from 1 to one below the converter's counter after the pages. A start of 3 with one
  // page ends at 4 and links 1 to 3. A start of 0 or -5 never passes 1, so nothing is linked.
  const std::vector<Case> cases = {
      {1, 3, "<a href=\"#1\">1</a>, <a href=\"#2\">2</a>, <a href=\"#3\">3</a>"},
      {1, 0, ""},
      {0, 1, ""},
      {-5, 2, ""},
      {3, 1, "<a href=\"#1\">1</a>, <a href=\"#2\">2</a>, <a href=\"#3\">3</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageno);
    Html html(c.pageno);
    html.converter.set_showpageno(false);
    // The numbers given to page_of play no part in the links; the counter decides, as the start-3
    // case shows.
    for (int i = 0; i < c.pages; ++i) html.converter.receive_layout(page_of(i + 1, Rect{}, {}));
    // Discards what the pages wrote, so only the footer is compared.
    html.take();
    html.converter.close();
    EXPECT_EQ(html.take(), "<div style=\"position:absolute; top:0px;\">Page: " + c.links +
                               "</div>\n</body></html>\n");
  }
}

TEST(HtmlWriter, DebugColoursOutlineBoxesLinesAndGroupsAndLabelBoxes) {
  Html html(1, 1);
  LTTextBoxVertical vertical;
  // The vertical box takes its bounds from its one line, 60,10 to 70,40, and its index 6 shows as
  // the label 7.
  LTTextLineVertical vline(0.1);
  vline.set_bbox(60, 10, 70, 40);
  vertical.add(std::move(vline));
  vertical.index = 6;
  std::vector<LTItem> items;
  items.emplace_back(hbox({line_at(Rect{10, 20, 30, 40}, {glyph_at("a", Rect{10, 20, 30, 40})})}));
  items.emplace_back(TextBoxType(std::move(vertical)));
  // A text line straight on the page is outlined in magenta at top 50 + 100 - 4 = 146; the line
  // inside the horizontal box gets no outline of its own.
  items.emplace_back(TextLineType(line_at(Rect{1, 2, 3, 4}, {})));
  LTPage page = page_of(1, Rect{0, 0, 100, 100}, std::move(items));
  std::vector<TextGroupElement> inner;
  inner.emplace_back(hbox({line_at(Rect{10, 20, 30, 40}, {})}));
  std::vector<TextGroupElement> outer;
  outer.emplace_back(Owned<LTTextGroup>(LTTextGroup(std::move(inner), false)));
  page.container.groups.emplace();
  page.container.groups->emplace_back(std::move(outer), false);
  html.converter.receive_layout(std::move(page));
  // The outer group and the inner group both span the box at 10,20 to 30,40, so the same red
  // outline is written twice, after all the items.
  const std::string group_outline =
      "<span style=\"position:absolute; border: red 1px solid; left:10px; top:110px; "
      "width:20px; height:20px;\"></span>\n";
  // Each text box gets a cyan outline and a blue label of its index plus one before its div; the
  // horizontal box here is labelled 1.
  EXPECT_EQ(html.take(),
            "<span style=\"position:absolute; border: gray 1px solid; left:0px; top:50px; "
            "width:100px; height:100px;\"></span>\n"
            "<div style=\"position:absolute; top:50px;\"><a name=\"1\">Page 1</a></div>\n"
            "<span style=\"position:absolute; border: cyan 1px solid; left:10px; top:110px; "
            "width:20px; height:20px;\"></span>\n"
            "<span style=\"position:absolute; color:blue; left:10px; top:110px; "
            "font-size:20px;\">1</span>\n"
            "<div style=\"position:absolute; border: textbox 1px solid; writing-mode:lr-tb; "
            "left:10px; top:110px; width:20px; height:20px;\">a</div>"
            "<span style=\"position:absolute; border: cyan 1px solid; left:60px; top:110px; "
            "width:10px; height:30px;\"></span>\n"
            "<span style=\"position:absolute; color:blue; left:60px; top:110px; "
            "font-size:20px;\">7</span>\n"
            "<div style=\"position:absolute; border: textbox 1px solid; writing-mode:tb-rl; "
            "left:60px; top:110px; width:10px; height:30px;\"></div>"
            "<span style=\"position:absolute; border: magenta 1px solid; left:1px; top:146px; "
            "width:2px; height:2px;\"></span>\n" +
                group_outline + group_outline);
}

TEST(HtmlWriter, ExactLayoutPlacesCharactersAndWritesNoBoxText) {
  Html html;
  // Exact layout writes each character as an absolutely placed span at its own box.
  html.converter.set_layoutmode("exact");
  html.converter.set_showpageno(false);
  std::vector<LTItem> items;
  // Positions and sizes are truncated: left 10.9 gives 10, top 50 + 100 - 92.5 = 57.5 gives 57,
  // and size 12.7 gives 12.
  items.emplace_back(glyph_at("<", Rect{10.9, 80, 16, 92.5}, "F", 12.7));
  // A left of -0.5 is written as 0, so truncation goes toward zero.
  items.emplace_back(glyph_at("b", Rect{-0.5, 80, 1, 90}, "F", 10));
  // In exact layout the text box writes neither its div nor its characters.
  items.emplace_back(hbox({line_at(Rect{10, 20, 30, 40}, {glyph_at("a", Rect{10, 20, 30, 40})})}));
  html.converter.receive_layout(page_of(1, Rect{0, 0, 100, 100}, std::move(items)));
  EXPECT_EQ(html.take(),
            "<span style=\"position:absolute; border: gray 1px solid; left:0px; top:50px; "
            "width:100px; height:100px;\"></span>\n"
            "<span style=\"position:absolute; color:black; left:10px; top:57px; "
            "font-size:12px;\">&lt;</span>\n"
            "<span style=\"position:absolute; color:black; left:0px; top:60px; "
            "font-size:10px;\">b</span>\n");
}

TEST(HtmlWriter, ScaleAndFontScaleMultiplyEveryPositionAndSize) {
  Bytes out;
  // Scale 2 multiplies every position and size, and font scale 1.5 multiplies font sizes on top of
  // it, so the size-10 character is written at 10 * 2 * 1.5 = 30px.
  auto converter = HTMLConverter<ByteBufferSink>::with_options(ByteBufferSink(out), "utf-8", 1,
                                                               std::nullopt, 2.0, 1.5);
  // The first page still starts at the 50 in place before this call: its top is 50 * 2 = 100, and
  // only the gap after the page uses 10.
  converter.set_pagemargin(10);
  out.clear();
  std::vector<LTItem> items;
  items.emplace_back(glyph_at("a", Rect{10, 20, 15, 32}, "F", 10.0));
  items.emplace_back(LTImage("I", Rect{1, 2, 3.3, 4}, {}, false, 8, {}));
  converter.receive_layout(page_of(3, Rect{0, 0, 100, 100}, std::move(items)));
  // The image sits (50 + 100 - 4) * 2 = 292 from the top, and its width 2.3 * 2 = 4.6 is cut to 4.
  EXPECT_EQ(text_of(out),
            "<span style=\"position:absolute; border: gray 1px solid; left:0px; top:100px; "
            "width:200px; height:200px;\"></span>\n"
            "<div style=\"position:absolute; top:100px;\"><a name=\"3\">Page 3</a></div>\n"
            "<span style=\"font-family: F; font-size:30px\">a</span>"
            "<img src=\"I\" border=\"1\" style=\"position:absolute; left:2px; top:292px;\" "
            "width=\"4\" height=\"4\" />\n");
  // The offset stays in unscaled page units: 50 + 100 + 10 = 160.
  EXPECT_EQ(converter.yoffset(), 160.0);
}

TEST(HtmlWriter, NamesFromThePdfCannotInjectCssOrUrls) {
  struct Case {
    std::string name;
    std::string written;
  };
  // Font names lose everything up to the last plus, then every character but ASCII letters,
  // digits, hyphen, underscore, dot and space, which empties a name in other scripts.
  const std::vector<Case> fonts = {
      {"ABCDEF+Foo", "Foo"},
      {"Foo", "Foo"},
      {"A+B+Bar-Bold_1.2 x", "Bar-Bold_1.2 x"},
      {"X+Evil; background:url(http://e/)", "Evil backgroundurlhttpe"},
      {"Foo\"><script>", "Fooscript"},
      {std::string("Ab\0c\0+De\0f", 10), "Def"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", ""},
      {"", ""},
  };
  for (const Case& c : fonts) {
    SCOPED_TRACE(c.name);
    Html html;
    html.converter.render_item(glyph_at("t", Rect{0, 0, 1, 1}, c.name, 1.0));
    EXPECT_EQ(html.take(),
              "<span style=\"font-family: " + c.written + "; font-size:1px\">t</span>");
  }
  // Image names keep the same characters, so no colon, slash, quote, equals sign or parenthesis
  // survives into src.
  const std::vector<Case> images = {
      {"Im1", "Im1"},
      {"http://evil.example/a.png", "httpevil.examplea.png"},
      {"javascript:alert(1)", "javascriptalert1"},
      {"x\" onerror=\"alert(1)", "x onerroralert1"},
      {"", ""},
  };
  for (const Case& c : images) {
    SCOPED_TRACE(c.name);
    Html html;
    html.converter.render_item(LTImage(c.name, Rect{0, 40, 1, 50}, {}, false, 8, {}));
    EXPECT_EQ(html.take(), "<img src=\"" + c.written +
                               "\" border=\"1\" style=\"position:absolute; left:0px; top:0px;\" "
                               "width=\"1\" height=\"10\" />\n");
  }
}

TEST(HtmlWriter, ColourTablesChosenByTheCreator) {
  Html html(1, 1);
  ColorMap rects;
  rects.emplace("page", "green");
  html.converter.set_rect_colors(rects);
  html.converter.set_showpageno(false);
  std::vector<LTItem> items;
  items.emplace_back(
      LTCurve(1.0, {{10, 10}, {20, 30}}, true, false, false, std::nullopt, std::nullopt));
  // Index 41 is shown as the label 42, the same index plus one as the other boxes.
  items.emplace_back(hbox({line_at(Rect{10, 20, 30, 40}, {})}, 41));
  html.converter.set_layoutmode("exact");
  html.converter.receive_layout(page_of(1, Rect{0, 0, 100, 100}, std::move(items)));
  // Only pages are outlined, in the given colour; text-box labels keep the debug colour.
  EXPECT_EQ(html.take(),
            "<span style=\"position:absolute; border: green 1px solid; left:0px; top:50px; "
            "width:100px; height:100px;\"></span>\n"
            "<span style=\"position:absolute; color:blue; left:10px; top:110px; "
            "font-size:20px;\">42</span>\n");
}

}  // namespace
}  // namespace veltrin
