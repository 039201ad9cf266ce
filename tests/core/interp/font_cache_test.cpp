// The document's font cache: pages give the same device calls and fonts with the cache on or
// off, whatever the object cache's capacity, and from many threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/font/cid_font.hpp"
#include "interp/font_fingerprint.hpp"
#include "interp/page_fixture.hpp"
#include "support/ttf_builder.hpp"

namespace veltrin {
namespace {

using testing::form;
using testing::PdfWriter;

std::string fonts_pdf_objects(PdfWriter& w) {
  const Bytes ttf = testing::make_font(
      {testing::format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})}, {{3, 1, 0}});
  w.object(10, "<< /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H "
               "/DescendantFonts [11 0 R] /ToUnicode 14 0 R >>");
  w.object(11, "<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Identity) >> /FontDescriptor 12 0 R /W [1 [250 750]] >>");
  w.object(12, "<< /FontName /Desc /FontFile2 13 0 R >>");
  w.stream(13, "", as_chars(ttf));
  w.stream(14, "", "1 beginbfchar <0001> <0042> endbfchar");
  w.object(20, "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding 21 0 R >>");
  w.object(21, "<< /Differences [65 /Adieresis] >>");
  w.object(22, "<< /Subtype /TrueType /Widths [500] /FirstChar 65 /LastChar 65 >>");
  form(w, 30, "/BBox [0 0 1 1] /Resources << /Font << /G 20 0 R /F3 22 0 R >> >>",
       "/G 8 Tf (AB) Tj /F3 9 Tf (A) Tj /F1 7 Tf (A) Tj");
  return "/Resources << /Font << /F1 10 0 R /F2 20 0 R /F3 22 0 R >> /XObject << /Fm 30 0 R "
         ">> >>";
}

PDFDocument::Ptr fonts_document(std::size_t object_cache) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string resources = fonts_pdf_objects(w);
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
                  resources + " >>");
  w.stream(4, "", "BT /F1 10 Tf <000100020024> Tj /F2 12 Tf (AB) Tj /Fm Do /F3 5 Tf (AA) Tj ET");
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", object_cache);
  return doc ? *doc : nullptr;
}

// The calls of one run of the page, with the font each string was shown in.
std::vector<std::string> page_record(const PDFDocument::Ptr& doc, bool caching) {
  testing::InterpreterRun run(caching);
  testing::run_first_page(run, doc);
  std::vector<std::string> record = run.device.calls;
  for (const auto& s : run.device.strings) {
    record.push_back(s.textstate.fontname.value_or("-") + " " +
                     testing::font_fingerprint(s.textstate.font.get()));
  }
  return record;
}

TEST(FontCache, PagesAreTheSameWithTheCacheOnOrOff) {
  const auto reference = page_record(fonts_document(0), false);
  ASSERT_EQ(reference.size(), 13u + 6u);
  for (std::size_t capacity : {0u, 1u, 64u}) {
    const auto doc = fonts_document(capacity);
    EXPECT_EQ(page_record(doc, true), reference) << capacity;
    EXPECT_EQ(page_record(doc, true), reference) << capacity;  // from the filled cache
    EXPECT_EQ(page_record(doc, false), reference) << capacity;
  }
  // Each font object is built once, whatever names it goes by, even when a form names it again.
  const auto doc = fonts_document(64);
  page_record(doc, true);
  std::lock_guard lock(doc->font_cache().mutex);
  EXPECT_EQ(doc->font_cache().value.size(), 3u);  // F1, F2 (also G) and F3
}

TEST(FontCache, SharedAcrossThreads) {
  const auto reference = page_record(fonts_document(0), false);
  const auto doc = fonts_document(16);
  constexpr int kThreads = 8;
  std::vector<std::vector<std::vector<std::string>>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) results[t].push_back(page_record(doc, true));
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& rounds : results) {
    for (const auto& record : rounds) EXPECT_EQ(record, reference);
  }
}

}  // namespace
}  // namespace veltrin
