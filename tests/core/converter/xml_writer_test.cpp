// The XML writer: the document frame, every item kind, numbers, escaping, layout groups, the
// display order of right-to-left lines and the characters XML does not allow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/converter/xml.hpp"
#include "writer_support.hpp"

namespace veltrin {
namespace {

using namespace std::string_view_literals;

using testing::glyph_at;
using testing::line_at;
using testing::hbox;
using testing::page_of;
using testing::text_of;

// NaN shows how non-finite values are written: as 0 in integer attributes and as "NaN" in the size
// attribute.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The output after the header, for pages written one after the other.
std::string write_pages(std::vector<LTPage> pages, bool stripcontrol = false) {
  Bytes out;
  // The converter writes its document header when it is constructed.
  XMLConverter<ByteBufferSink> converter(ByteBufferSink(out), "utf-8", 1, std::nullopt);
  converter.set_stripcontrol(stripcontrol);
  // Clearing after construction drops that header, so the returned text starts at the first page.
  out.clear();
  for (LTPage& page : pages) converter.receive_layout(std::move(page));
  return text_of(out);
}

std::string write_page(LTPage page, bool stripcontrol = false) {
  std::vector<LTPage> pages;
  pages.push_back(std::move(page));
  return write_pages(std::move(pages), stripcontrol);
}

// An empty codec leaves the encoding attribute out of the XML declaration; the header is otherwise
// the same.
TEST(XmlWriter, DocumentFrame) {
  struct Case {
    std::string codec;
    std::string header;
  };
  const std::vector<Case> cases = {
      {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<pages>\n"},
      {"", "<?xml version=\"1.0\" ?>\n<pages>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    std::vector<std::string> writes;
    XMLConverter<testing::RecordingSink> converter(testing::RecordingSink{&writes}, c.codec, 1,
                                                   std::nullopt);
    // The header arrives as two writes before any page is received.
    EXPECT_EQ(writes.size(), 2u);
    converter.receive_layout(page_of(4, Rect{0, 0, 10, 20}, {}));
    converter.close();
    // Closing twice ends the document twice.
    converter.close();
    std::string all;
    for (const std::string& w : writes) all += w;
    EXPECT_EQ(all, c.header +
                       "<page id=\"4\" bbox=\"0.000,0.000,10.000,20.000\" rotate=\"0\">\n"
                       "</page>\n</pages>\n</pages>\n");
  }
}

// Integer attributes are truncated: linewidth 0.5 gives 0, 1.9 gives 1 and -1.5 gives -1, and the
// image's 10.9 by 20.99 box gives width 10 and height 20. Font and figure names and the text are
// escaped, and the curve lists its points with three decimals.
TEST(XmlWriter, EveryItemKind) {
  std::vector<LTItem> items;
  items.emplace_back(glyph_at("<", Rect{10, 20, 15.5, 32}, "F\"1'&>", 12.0));
  items.emplace_back(LTAnno(" "));
  items.emplace_back(
      LTCurve(0.5, {{1, 2}, {3, 4.5}}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTLine(1.9, {0, 0}, {10, 0}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(
      LTRect(-1.5, Rect{0, 0, 5, 5}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTImage("Im1", Rect{0, 0, 10.9, 20.99}, {}, false, 8, {}));
  LTFigure figure("Fm<1>", FormRect{0, 0, 10, 10}, Matrix{});
  figure.add(glyph_at("x", Rect{1, 1, 2, 2}));
  figure.add(Owned<LTPage>(LTPage(9, Rect{0, 0, 1, 1}, 0.0)));  // writes nothing
  items.emplace_back(Owned<LTFigure>(std::move(figure)));
  items.emplace_back(TextLineType(
      line_at(Rect{0, 0, 5, 10}, {glyph_at("y", Rect{0, 0, 5, 10}), LTAnno("\n")})));
  EXPECT_EQ(
      write_page(page_of(1, Rect{0, 0, 612, 792}, std::move(items), 90.0)),
      "<page id=\"1\" bbox=\"0.000,0.000,612.000,792.000\" rotate=\"90\">\n"
      "<text font=\"F&quot;1&#x27;&amp;&gt;\" bbox=\"10.000,20.000,15.500,32.000\" "
      "size=\"12.000\">&lt;</text>\n"
      "<text> </text>\n"
      "<curve linewidth=\"0\" bbox=\"1.000,2.000,3.000,4.500\" pts=\"1.000,2.000,3.000,4.500\"/>\n"
      "<line linewidth=\"1\" bbox=\"0.000,0.000,10.000,0.000\" />\n"
      "<rect linewidth=\"-1\" bbox=\"0.000,0.000,5.000,5.000\" />\n"
      "<image width=\"10\" height=\"20\" />\n"
      "<figure name=\"Fm&lt;1&gt;\" bbox=\"0.000,0.000,10.000,10.000\">\n"
      "<text font=\"F1\" bbox=\"1.000,1.000,2.000,2.000\" size=\"10.000\">x</text>\n"
      "</figure>\n"
      "<textline bbox=\"0.000,0.000,5.000,10.000\">\n"
      "<text font=\"F1\" bbox=\"0.000,0.000,5.000,10.000\" size=\"10.000\">y</text>\n"
      "<text>\n</text>\n"
      "</textline>\n"
      "</page>\n");
}

// Integer attributes saturate to the 32-bit range and write NaN as 0. Rotate -1e300 gives
// -2147483648, linewidth 1e12 gives 2147483647, and the image height of 0 - (-3e10) gives
// 2147483647 while its NaN width gives 0. An x0 of -0.0004 rounds to "-0.000", keeping its sign.
TEST(XmlWriter, IntegersTruncateAndSaturate) {
  std::vector<LTItem> items;
  items.emplace_back(LTLine(1e12, {0, 0}, {1, 0}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(
      LTRect(kNaN, Rect{0, 0, 1, 1}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTImage("I", Rect{0, -3e10, kNaN, 0}, {}, false, 8, {}));
  items.emplace_back(glyph_at("z", Rect{-0.0004, 0, 1, 1}, "F", kNaN));
  EXPECT_EQ(write_page(page_of(-7, Rect{0, 0, 1, 1}, std::move(items), -1e300)),
            "<page id=\"-7\" bbox=\"0.000,0.000,1.000,1.000\" rotate=\"-2147483648\">\n"
            "<line linewidth=\"2147483647\" bbox=\"0.000,0.000,1.000,0.000\" />\n"
            "<rect linewidth=\"0\" bbox=\"0.000,0.000,1.000,1.000\" />\n"
            "<image width=\"0\" height=\"2147483647\" />\n"
            "<text font=\"F\" bbox=\"-0.000,0.000,1.000,1.000\" size=\"NaN\">z</text>\n"
            "</page>\n");
}

TEST(XmlWriter, TextBoxesAndGroups) {
  LTTextBoxVertical vertical;
  LTTextLineVertical vline(0.1);
  // The vertical box's bbox comes from this line, 50,10,60,40, not from its glyph's 50,30,60,40.
  vline.set_bbox(50, 10, 60, 40);
  vline.add_element(glyph_at("v", Rect{50, 30, 60, 40}));
  vertical.add(std::move(vline));
  vertical.index = 3;
  // A vertical box gets a wmode attribute; its id is the box's index, 3.
  const TextBoxType vbox(std::move(vertical));
  const TextBoxType box0 =
      hbox({line_at(Rect{10, 80, 20, 90}, {glyph_at("a", Rect{10, 80, 15, 90}),
                                           glyph_at("b", Rect{15, 80, 20, 90}), LTAnno("\n")})});

  std::vector<TextGroupElement> inner;
  inner.emplace_back(box0);
  std::vector<TextGroupElement> outer;
  // The outer group holds a nested group around box0, then the vertical box directly; its bbox
  // 10,10,60,90 is the union of box0's 10,80,20,90 and the vertical box's 50,10,60,40.
  outer.emplace_back(Owned<LTTextGroup>(LTTextGroup(std::move(inner), false)));
  outer.emplace_back(vbox);
  std::vector<LTTextGroup> groups;
  groups.emplace_back(std::move(outer), false);

  std::vector<LTItem> items;
  items.emplace_back(box0);
  items.emplace_back(vbox);
  LTPage page = page_of(2, Rect{0, 0, 100, 100}, std::move(items));
  // Groups are written after every item, inside a layout element, and their boxes appear there
  // only as self-closing references by id and bbox.
  page.container.groups = std::move(groups);
  EXPECT_EQ(write_page(std::move(page)),
            "<page id=\"2\" bbox=\"0.000,0.000,100.000,100.000\" rotate=\"0\">\n"
            "<textbox id=\"0\" bbox=\"10.000,80.000,20.000,90.000\">\n"
            "<textline bbox=\"10.000,80.000,20.000,90.000\">\n"
            "<text font=\"F1\" bbox=\"10.000,80.000,15.000,90.000\" size=\"10.000\">a</text>\n"
            "<text font=\"F1\" bbox=\"15.000,80.000,20.000,90.000\" size=\"10.000\">b</text>\n"
            "<text>\n</text>\n"
            "</textline>\n"
            "</textbox>\n"
            "<textbox id=\"3\" bbox=\"50.000,10.000,60.000,40.000\" wmode=\"vertical\">\n"
            "<textline bbox=\"50.000,10.000,60.000,40.000\">\n"
            "<text font=\"F1\" bbox=\"50.000,30.000,60.000,40.000\" size=\"10.000\">v</text>\n"
            "</textline>\n"
            "</textbox>\n"
            "<layout>\n"
            "<textgroup bbox=\"10.000,10.000,60.000,90.000\">\n"
            "<textgroup bbox=\"10.000,80.000,20.000,90.000\">\n"
            "<textbox id=\"0\" bbox=\"10.000,80.000,20.000,90.000\" />\n"
            "</textgroup>\n"
            "<textbox id=\"3\" bbox=\"50.000,10.000,60.000,40.000\" />\n"
            "</textgroup>\n"
            "</layout>\n"
            "</page>\n");

  // Groups present but empty still give the layout element; absent groups give none.
  LTPage empty = page_of(5, Rect{0, 0, 1, 1}, {});
  // emplace sets an empty vector rather than leaving the groups absent, which is what makes the
  // empty layout element appear.
  empty.container.groups.emplace();
  EXPECT_EQ(write_page(std::move(empty)),
            "<page id=\"5\" bbox=\"0.000,0.000,1.000,1.000\" rotate=\"0\">\n"
            "<layout>\n</layout>\n</page>\n");
}

TEST(XmlWriter, DeepFiguresAndGroupsAreWalkedWithoutRecursion) {
  LTFigure inner("F", FormRect{0, 0, 1, 1}, Matrix{});
  Owned<LTFigure> nested(std::move(inner));
  std::vector<TextGroupElement> none;
  LTTextGroup group(std::move(none), false);
  // Each of the 20000 rounds adds one figure and one group around the previous one, so together
  // with the innermost ones each tag must appear 20001 times.
  constexpr int kDepth = 20000;
  for (int depth = 0; depth < kDepth; ++depth) {
    LTFigure outer("F", FormRect{0, 0, 1, 1}, Matrix{});
    outer.add(std::move(nested));
    nested = Owned<LTFigure>(std::move(outer));
    std::vector<TextGroupElement> elements;
    elements.emplace_back(Owned<LTTextGroup>(std::move(group)));
    group = LTTextGroup(std::move(elements), false);
  }
  std::vector<LTItem> items;
  items.emplace_back(std::move(nested));
  LTPage page = page_of(1, Rect{0, 0, 1, 1}, std::move(items));
  page.container.groups.emplace();
  page.container.groups->push_back(std::move(group));
  const std::string out = write_page(std::move(page));
  const auto count = [&out](std::string_view what) {
    std::size_t n = 0;
    // Searching again from at + 1 counts every match in the output.
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<figure "), kDepth + 1);
  EXPECT_EQ(count("</figure>\n"), kDepth + 1);
  EXPECT_EQ(count("<textgroup "), kDepth + 1);
  EXPECT_EQ(count("</textgroup>\n"), kDepth + 1);
}

// textline_display_order gives the indexes of a line's elements in the order they are displayed.
TEST(XmlWriter, LineElementsInDisplayOrder) {
  const auto ch = [](std::string_view text) -> TextLineElement {
    return glyph_at(text, Rect{0, 0, 1, 1});
  };
  const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92";
  struct Case {
    const char* what;
    std::vector<TextLineElement> elements;
    std::vector<std::size_t> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"left to right keeps element order",
                   {ch("a"), LTAnno(" "), ch("b"), LTAnno("\n")},
                   {0, 1, 2, 3}});
  cases.push_back({"a right-to-left word follows its reordered text",
                   {ch(alef), ch(bet), ch(gimel)},
                   {2, 1, 0}});
  // The two line feeds keep their places, 2 and 3, after the reversed alef and bet.
  cases.push_back({"line ends come last, after the reordered elements",
                   {ch(alef), ch(bet), LTAnno("\n"), LTAnno("\n")},
                   {1, 0, 2, 3}});
  cases.push_back({"only line ends", {LTAnno("\n"), LTAnno("\n")}, {0, 1}});
  cases.push_back({"nothing", {}, {}});
  cases.push_back({"a space between right-to-left letters is placed too",
                   {ch(alef), ch(" "), ch(bet)},
                   {2, 1, 0}});
  // Displayed as bet, alef, alef: bet is element 2, and the first displayed alef is taken from the
  // earliest unused element, 0, then 1.
  cases.push_back({"repeated letters are taken first in, first out",
                   {ch(alef), ch(alef), ch(bet)},
                   {2, 0, 1}});
  // The reordered text is the logical text reversed, and so are the elements.
  cases.push_back({"several characters in one element, whole text reversed",
                   {ch(alef + bet), ch(gimel)},
                   {1, 0}});
  // "ab" then bet, alef: neither placed character by character nor the whole text reversed.
  cases.push_back({"several characters in one element, otherwise element order",
                   {ch("ab"), ch(alef), ch(bet)},
                   {0, 1, 2}});
  // Joined, the two halves of an incomplete sequence are one unit that no element holds, so
  // placing stops before every element is placed; the whole text is reversed, so the elements
  // are too.
  cases.push_back({"a character no element holds falls back",
                   {ch(alef), ch("\xE2"), ch("\x80")},
                   {2, 1, 0}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 99 shows that the order is replaced, not appended to.
    std::vector<std::size_t> order = {99};
    textline_display_order(c.elements, order);
    EXPECT_EQ(order, c.expected);
  }
}

TEST(XmlWriter, RightToLeftLineIsWrittenInDisplayOrder) {
  std::vector<LTItem> items;
  items.emplace_back(TextLineType(line_at(
      Rect{0, 0, 2, 1}, {glyph_at("\xD7\x90", Rect{0, 0, 1, 1}),
                         glyph_at("\xD7\x91", Rect{1, 0, 2, 1}), LTAnno("\n")})));
  // Elements move with their own bboxes: bet's glyph at 1..2 comes first.
  EXPECT_EQ(write_page(page_of(1, Rect{0, 0, 2, 1}, std::move(items))),
            "<page id=\"1\" bbox=\"0.000,0.000,2.000,1.000\" rotate=\"0\">\n"
            "<textline bbox=\"0.000,0.000,2.000,1.000\">\n"
            "<text font=\"F1\" bbox=\"1.000,0.000,2.000,1.000\" size=\"10.000\">\xD7\x91</text>\n"
            "<text font=\"F1\" bbox=\"0.000,0.000,1.000,1.000\" size=\"10.000\">\xD7\x90</text>\n"
            "<text>\n</text>\n"
            "</textline>\n"
            "</page>\n");
}

// Characters XML does not allow (C0 controls but tab, line feed and carriage return; U+FFFE,
// U+FFFF) never reach the document: removed with stripcontrol, U+FFFD without.
TEST(XmlWriter, IllegalCharactersAndPresentationForms) {
  // The same text goes into both a glyph and an annotation, so both ways text is written are
  // checked.
  const auto page_with_text = [](std::string_view text) {
    std::vector<LTItem> items;
    items.emplace_back(glyph_at(text, Rect{0, 0, 1, 1}, "F", 1.0));
    items.emplace_back(LTAnno(text));
    return page_of(1, Rect{0, 0, 1, 1}, std::move(items));
  };
  const auto body = [](std::string_view text) {
    return "<page id=\"1\" bbox=\"0.000,0.000,1.000,1.000\" rotate=\"0\">\n"
           "<text font=\"F\" bbox=\"0.000,0.000,1.000,1.000\" size=\"1.000\">" +
           std::string(text) + "</text>\n<text>" + std::string(text) + "</text>\n</page>\n";
  };
  struct Case {
    std::string_view text;
    bool stripcontrol;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"\x07", true, ""},
      {"\x07", false, "\xEF\xBF\xBD"},
      {"a\tb\nc\rd\x01\x1F\x0B\x0C\x0E\0e"sv, true, "a\tb\nc\rde"},
      {"a\tb\x03\0c"sv, false, "a\tb\xEF\xBF\xBD\xEF\xBF\xBD" "c"},
      // U+FFFE and U+FFFF; U+FFFD, U+E000 and a character beyond the BMP are allowed.
      {"\xEF\xBF\xBE\xEF\xBF\xBFx", true, "x"},
      {"\xEF\xBF\xBFx", false, "\xEF\xBF\xBDx"},
      {"\xEF\xBF\xBD\xEE\x80\x80\xF0\x9F\x98\x80", true,
       "\xEF\xBF\xBD\xEE\x80\x80\xF0\x9F\x98\x80"},
      // Bytes that are not UTF-8 are no characters either.
      {"a\xFF\xC3", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Illegal characters go before escaping: "&" stays one entity.
      {"&\x08<", true, "&amp;&lt;"},
      {"&\x08<", false, "&amp;\xEF\xBF\xBD&lt;"},
      // The Arabic ligature lam-alef (presentation form) comes out as its two letters.
      {"\xEF\xBB\xBB", false, "\xD9\x84\xD8\xA7"},
  };
  for (const Case& c : cases) {
    // The trace prints the input with its bytes escaped and marks the strip mode.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + (c.stripcontrol ? " strip" : ""));
    EXPECT_EQ(write_page(page_with_text(c.text), c.stripcontrol), body(c.expected));
  }
}

// Whatever the bytes, what is left is UTF-8 of characters XML allows; text that was legal already
// is left as it is, and both modes agree but for the replacement characters.
TEST(XmlWriter, IllegalCharactersOfRandomBytes) {
  // Decodes one code point at i, moving i past it, and accepts only the ranges of the XML 1.0 Char
  // production.
  const auto legal = [](std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const std::int32_t cp = decode_utf8_at(text, i);
      const bool ok = cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0xD7FF) ||
                      (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
      if (!ok) return false;
    }
    return true;
  };
  // A fixed seed keeps each run's inputs the same, so a failure can be reproduced.
  std::mt19937 random(41);
  // Bytes drawn from the ones that matter (controls, lead and continuation bytes) and enough
  // printable ones that runs of eight plain bytes occur.
  static constexpr char kBytes[] =
      "\0\x03\t\n\x1F\x7F\x80\xBF\xBE\xC3\xED\xEF\xF0\xF4\xFF a<&bcdefghijklmnopqrstuvw ~";
  // Taking sizeof minus one keeps the leading NUL as a byte of the alphabet and drops only the
  // terminator; building the string from the pointer alone would stop at that first NUL.
  const std::string alphabet(kBytes, sizeof kBytes - 1);
  // Each mode has its own scratch, so the second call cannot overwrite what the first returned
  // view refers to.
  std::string replaced_scratch, removed_scratch;
  for (int round = 0; round < 20'000; ++round) {
    // Lengths run from 0 to 23 bytes, the empty string included.
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::string_view replaced = xml_chars(text, IllegalChars::Replace, replaced_scratch);
    const std::string_view removed = xml_chars(text, IllegalChars::Remove, removed_scratch);
    ASSERT_TRUE(legal(replaced)) << ::testing::PrintToString(text);
    ASSERT_TRUE(legal(removed)) << ::testing::PrintToString(text);
    if (legal(text)) {
      ASSERT_EQ(replaced, text);
      ASSERT_EQ(removed, text);
    } else if (text.find("\xEF\xBF\xBD") == std::string::npos) {
      std::string without(replaced);
      for (std::size_t at; (at = without.find("\xEF\xBF\xBD")) != std::string::npos;) {
        // Three bytes, the UTF-8 length of U+FFFD.
        without.erase(at, 3);
      }
      ASSERT_EQ(without, removed) << ::testing::PrintToString(text);
    }
  }
}

// Font and figure names come from the file: inside attributes their illegal characters are
// written as U+FFFD, whether or not text is stripped.
TEST(XmlWriter, IllegalCharactersInAttributes) {
  // Attributes get U+FFFD in both modes, so the output is the same for either setting of strip.
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip);
    // The U+0001 and the U+FFFF in the figure name each become one U+FFFD.
    LTFigure figure("Fm\x01\xEF\xBF\xBF", FormRect{0, 0, 1, 1}, Matrix{});
    // The explicit length 3 keeps the NUL in the font name; it becomes U+FFFD and the "<" that
    // follows is escaped.
    figure.add(glyph_at("a", Rect{0, 0, 1, 1}, std::string_view("F\0<", 3), 1.0));
    std::vector<LTItem> items;
    items.emplace_back(Owned<LTFigure>(std::move(figure)));
    EXPECT_EQ(write_page(page_of(1, Rect{0, 0, 1, 1}, std::move(items)), strip),
              "<page id=\"1\" bbox=\"0.000,0.000,1.000,1.000\" rotate=\"0\">\n"
              "<figure name=\"Fm\xEF\xBF\xBD\xEF\xBF\xBD\" bbox=\"0.000,0.000,1.000,1.000\">\n"
              "<text font=\"F\xEF\xBF\xBD&lt;\" bbox=\"0.000,0.000,1.000,1.000\" size=\"1.000\">a"
              "</text>\n</figure>\n</page>\n");
  }
}

}  // namespace
}  // namespace veltrin
