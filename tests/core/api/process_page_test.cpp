// One page through the interpreter: the aggregator's analysed page, the table collector's arena
// page, marked content end to end, and the edge probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/process_page.hpp"
#include "core/layout/table/edge_probe.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {
namespace {

// One page whose resources hold the fonts of build_document and a form /Fm1 with `form` as its
// content.
std::string document_with_form(const std::string& content, const std::string& form) {
  // Object 3 is the only page, and its resources bind /F1 to object 6 and /Fm1 to object 5, so
  // both content streams can name them. Its 200 by 100 media box is what the first test expects as
  // the page's bbox.
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << "
           "/Font << /F1 6 0 R >> /XObject << /Fm1 5 0 R >> >> >>");
  // Stream 4 gets no extra dictionary entries. An empty `content` gives a page that draws nothing,
  // which the edge probe's "no content" case uses.
  w.stream(4, "", content);
  w.stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 50 50]", form);
  w.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return w.finish("/Root 1 0 R");
}

// EXPECT rather than ASSERT lets the helper return a value: on a missing page it hands back a
// default PDFPage, and the caller's later checks fail instead.
PDFPage first_page(const PDFDocument::Ptr& doc) {
  auto page = PDFPage::get_page_by_index(*doc, 0);
  EXPECT_TRUE(page.has_value());
  return page ? *page : PDFPage{};
}

TEST(ProcessPage, TheAggregatorsPageIsAnalysedAndKept) {
  const auto doc = open_document(document_with_form(
      "BT /F1 10 Tf 10 80 Td (Hi) Tj ET /Fm1 Do", "0 0 m 50 0 l S BT /F1 10 Tf (Form) Tj ET"));
  ASSERT_NE(doc, nullptr);
  const PDFPage page = first_page(doc);
  PageArena arena;
  // The page id 77 passed here, not the page's index, is what the result carries.
  PDFPageAggregator aggregator(default_laparams(), 77, arena);
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
  const LTPage result = process_page(page, aggregator, rsrcmgr, doc);
  EXPECT_EQ(result.pageid, 77);
  EXPECT_EQ(result.bbox(), (Rect{0, 0, 200, 100}));
  // The returned page equals what the aggregator holds afterwards, so process_page leaves its
  // result in the aggregator as well.
  EXPECT_EQ(result, aggregator.get_result());
  // There are two top-level items: the page text "Hi" grouped into a text box, then the form as a
  // figure.
  ASSERT_EQ(result.container.items.size(), 2U);
  EXPECT_EQ(std::get<TextBoxType>(result.container.items[0]).get_text(), "Hi\n");
  const auto& form = std::get<Owned<LTFigure>>(result.container.items[1]);
  EXPECT_EQ(form->name, "Fm1");
  // Figures are not analysed: their characters stay characters.
  ASSERT_EQ(form->container.items.size(), 5U);
  EXPECT_TRUE(std::holds_alternative<LTLine>(form->container.items[0]));
  EXPECT_EQ(std::get<LTChar>(form->container.items[1]).text, "F");
}

TEST(ProcessPage, TheCollectorHandsOverItsArenaPage) {
  const auto doc = open_document(document_with_form("0 0 m 10 10 l S BT /F1 10 Tf (A) Tj ET", ""));
  ASSERT_NE(doc, nullptr);
  const PDFPage page = first_page(doc);
  PageArena arena;
  // Page id 5 goes to the collector and comes back on the arena page.
  PDFTableCollector collector(default_laparams(), 5, arena);
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
  Result<ArenaPage> result = process_page_arena(page, collector, rsrcmgr, doc);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pageid, 5);
  ASSERT_EQ(result->items.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<ArenaLine>(result->items[0]));
  EXPECT_EQ(arena.resolve(std::get<ArenaChar>(result->items[1]).text), "A");
  // The arena page is handed to the caller, so the collector has nothing left to take afterwards.
  EXPECT_FALSE(collector.take_result().has_value());
}

TEST(ProcessPage, MarkedContentReachesTheCharacters) {
  const auto doc = open_document(document_with_form(
      "/P <</MCID 3>> BDC BT /F1 10 Tf (a) Tj /Span BMC (b) Tj EMC (c) Tj ET EMC "
      "BT /F1 10 Tf (d) Tj ET",
      ""));
  ASSERT_NE(doc, nullptr);
  PageArena arena;
  // Without layout parameters no grouping happens, so every top-level item is a single LTChar.
  PDFPageAggregator aggregator(std::nullopt, 1, arena);
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
  const LTPage result = process_page(first_page(doc), aggregator, rsrcmgr, doc);
  std::vector<std::string> seen;
  for (const LTItem& item : result.container.items) {
    // std::get throws if an item is not a character, which fails the test.
    const auto& ch = std::get<LTChar>(item);
    seen.push_back(ch.text + ":" + ch.tag.value_or("-") + ":" +
                   (ch.mcid ? std::to_string(*ch.mcid) : "-"));
  }
  // The nested /Span tag replaces /P for "b" but keeps the outer MCID 3. After its EMC, "c" is
  // back under /P, and "d", outside any marked content, has neither tag nor MCID.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:P:3", "b:Span:3", "c:P:3", "d:-:-"}));
}

TEST(EdgeProbe, PagesWithAndWithoutRulingLines) {
  struct Case {
    const char* what;
    std::string content;
    std::string form;
    bool has_edges;
  };
  // A clip with "n" paints nothing, and "5 5 m h S" holds only a move and a close with no segment,
  // so neither counts as an edge. A line or a fill does count, even inside a form.
  const std::vector<Case> cases = {
      {"a clipping rectangle only", "0 0 100 100 re W n", "", false},
      {"one stroked line", "0 0 m 1 0 l S", "", true},
      {"a filled rectangle", "0 0 10 10 re f", "", true},
      {"text only", "BT /F1 10 Tf (x) Tj ET", "", false},
      {"a painted path of moves and a close", "5 5 m h S", "", false},
      {"a line inside a form", "/Fm1 Do", "0 0 m 10 0 l S", true},
      {"a form with text only", "/Fm1 Do", "BT /F1 10 Tf (x) Tj ET", false},
      {"no content", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto doc = open_document(document_with_form(c.content, c.form));
    ASSERT_NE(doc, nullptr);
    // The probe must give the same answer with resource caching on and off.
    for (const bool caching : {true, false}) {
      EXPECT_EQ(page_has_edges(first_page(doc), doc, caching), c.has_edges);
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
