// The text writer: page-number lines, form feeds, text boxes and lines, figures, and a sink
// that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/converter/text.hpp"

namespace veltrin {
namespace {

// Builds a 5 by 10 character at x in font F1, size 10; the text writer tests compare only its
// text.
LTChar glyph(std::string_view text, double x = 0.0) {
  return LTCharBuilder(Rect{x, 0, x + 5, 10}, text, "F1", 10.0).build();
}

// By default the line ends with a newline annotation, so a line inside a box writes its own line
// feed; pass false for a line placed straight in a page, where the writer adds none.
LTTextLineHorizontal line_of(std::initializer_list<std::string_view> texts, bool line_end = true) {
  LTTextLineHorizontal line(0.1);
  for (std::string_view t : texts) line.add_element(glyph(t));
  if (line_end) line.add_element(LTAnno("\n"));
  return line;
}

// Wraps the lines in one horizontal box; after the box's lines the writer writes one more line
// feed of its own, which is why "p2" comes out as "p2\n\n".
TextBoxType box_of(std::vector<LTTextLineHorizontal> lines) {
  LTTextBoxHorizontal box;
  for (auto& line : lines) box.add(std::move(line));
  return TextBoxType(std::move(box));
}

// Runs every page through one converter over a byte buffer and returns all bytes written, page
// numbers and form feeds included; only the codec and showpageno vary between tests.
std::string write_pages(std::vector<LTPage> pages, bool showpageno, std::string codec = "utf-8") {
  Bytes out;
  TextConverter<ByteBufferSink> converter(ByteBufferSink(out), std::move(codec), 1, std::nullopt,
                                          showpageno);
  for (LTPage& page : pages) converter.receive_layout(std::move(page));
  return std::string(out.begin(), out.end());
}

LTPage page_with(std::int32_t pageid, std::vector<LTItem> items) {
  LTPage page(pageid, Rect{0, 0, 100, 100}, 0.0);
  for (auto& item : items) page.add(std::move(item));
  return page;
}

// Each page ends with a form feed; with showpageno it starts with "Page N\n", the id written as a
// signed decimal.
TEST(TextWriter, PagesAndPageNumbers) {
  struct Case {
    const char* what;
    std::int32_t pageid;
    bool showpageno;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an empty page is one form feed", 3, false, "\f"},
      {"with its number line", 3, true, "Page 3\n\f"},
      {"a negative page id keeps its sign", -1, true, "Page -1\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LTPage> pages;
    pages.push_back(page_with(c.pageid, {}));
    EXPECT_EQ(write_pages(std::move(pages), c.showpageno), c.expected);
  }
}

// Mixes every item kind in one page; graphics and images write nothing, figures write their
// children, and bare characters and annotations write only their text.
TEST(TextWriter, ItemsInOrder) {
  LTFigure figure("Fm1", FormRect{0, 0, 10, 10}, Matrix{});
  figure.add(box_of({line_of({"i", "n"})}));
  figure.add(glyph("!"));
  std::vector<LTItem> items;
  items.emplace_back(box_of({line_of({"a", "b"}), line_of({"c"})}));
  items.emplace_back(
      LTCurve(1.0, {{0, 0}, {1, 1}}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTLine(1.0, {0, 0}, {1, 1}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(
      LTRect(1.0, Rect{0, 0, 1, 1}, true, false, false, std::nullopt, std::nullopt));
  items.emplace_back(LTImage("Im1", Rect{0, 0, 1, 1}, {}, false, 8, {}));
  items.emplace_back(Owned<LTFigure>(std::move(figure)));
  // A line standing directly in the page: no line feed of the writer's own after it.
  items.emplace_back(TextLineType(line_of({"x", "y"}, false)));
  items.emplace_back(glyph("z"));
  items.emplace_back(LTAnno(" "));
  // A box whose line has no elements writes only the box's line feed.
  items.emplace_back(box_of({LTTextLineHorizontal(0.1)}));
  std::vector<LTPage> pages;
  pages.push_back(page_with(1, std::move(items)));
  // Traced: box "ab\nc\n" plus its "\n"; curve, line, rect and image add nothing; the figure's box
  // "in\n\n" then "!"; the bare line "xy"; "z"; " "; the empty box "\n"; then the page's "\f".
  EXPECT_EQ(write_pages(std::move(pages), false), "ab\nc\n\nin\n\n!xyz \n\f");
}

// A page with only graphics still gets its number line and form feed, and pages follow each other
// with nothing in between.
TEST(TextWriter, GraphicsOnlyPagesAndSeveralPages) {
  std::vector<LTPage> pages;
  std::vector<LTItem> graphics;
  graphics.emplace_back(LTRect(1.0, Rect{0, 0, 1, 1}, true, false, false, std::nullopt,
                               std::nullopt));
  pages.push_back(page_with(7, std::move(graphics)));
  std::vector<LTItem> text;
  text.emplace_back(box_of({line_of({"p", "2"})}));
  pages.push_back(page_with(8, std::move(text)));
  EXPECT_EQ(write_pages(std::move(pages), true), "Page 7\n\fPage 8\np2\n\n\f");
}

TEST(TextWriter, OutputIsUtf8WhateverTheCodec) {
  std::vector<LTPage> pages;
  std::vector<LTItem> items;
  items.emplace_back(glyph("\xC3\xA9"));  // e with acute accent
  pages.push_back(page_with(1, std::move(items)));
  // The "latin-1" codec does not change the bytes written: é stays as its two UTF-8 bytes.
  EXPECT_EQ(write_pages(std::move(pages), false, "latin-1"), "\xC3\xA9\f");
}

TEST(TextWriter, LinesComeInDisplayOrder) {
  // Hebrew letters alef, bet in logical order come out right to left.
  std::vector<LTItem> items;
  items.emplace_back(box_of({line_of({"\xD7\x90", "\xD7\x91"})}));
  std::vector<LTPage> pages;
  pages.push_back(page_with(1, std::move(items)));
  // Bet is written before alef, then the line's own "\n" and the box's "\n".
  EXPECT_EQ(write_pages(std::move(pages), false), "\xD7\x91\xD7\x90\n\n\f");
}

// Fails every other write; counts what it is asked to do.
struct FlakySink {
  std::vector<std::string>* written;
  int calls = 0;
  int flushes = 0;
  Result<void> write_all(ByteView bytes) {
    // Counting from zero, odd calls fail, so the second and fourth writes return an error while
    // the others are recorded.
    if (calls++ % 2 == 1) return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
    written->emplace_back(bytes.begin(), bytes.end());
    return {};
  }
  Result<void> flush() {
    ++flushes;
    // Every flush fails, so the test can check that the converter still calls it and goes on.
    return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
  }
};

// Neither receive_layout nor flush reports the sink's failures; the page is still written in four
// separate writes.
TEST(TextWriter, OutputErrorsAreDroppedAndWritingGoesOn) {
  std::vector<std::string> written;
  TextConverter<FlakySink> converter(FlakySink{&written}, "utf-8", 1, std::nullopt, true);
  std::vector<LTItem> items;
  items.emplace_back(glyph("a"));
  items.emplace_back(glyph("b"));
  converter.receive_layout(page_with(2, std::move(items)));
  // The flush reaches the sink exactly once even though the sink fails it.
  converter.flush();
  // "Page 2\n", "a", "b", "\f": the second and fourth writes fail.
  EXPECT_EQ(written, (std::vector<std::string>{"Page 2\n", "b"}));
  EXPECT_EQ(converter.outfp().calls, 4);
  EXPECT_EQ(converter.outfp().flushes, 1);
}

TEST(TextWriter, NestedFiguresAreWalkedInOrder) {
  LTFigure inner("F", FormRect{0, 0, 1, 1}, Matrix{});
  inner.add(glyph("x"));
  Owned<LTFigure> nested(std::move(inner));
  // Builds 1000 levels, each wrapping the figure before it between "<" and ">", so only a walk
  // that keeps child order gives the expected string.
  for (int depth = 0; depth < 1000; ++depth) {
    LTFigure outer("F", FormRect{0, 0, 1, 1}, Matrix{});
    outer.add(glyph("<"));
    outer.add(std::move(nested));
    outer.add(glyph(">"));
    nested = Owned<LTFigure>(std::move(outer));
  }
  Bytes out;
  TextConverter<ByteBufferSink> converter(ByteBufferSink(out), "utf-8", 1, std::nullopt, false);
  // render_item writes one item without a page around it, so no form feed follows.
  converter.render_item(LTItem(std::move(nested)));
  EXPECT_EQ(std::string(out.begin(), out.end()),
            std::string(1000, '<') + "x" + std::string(1000, '>'));
}

}  // namespace
}  // namespace veltrin
