// Fonts built from what a page uses: loaded when Tf selects them, each font object built once per
// page run (its content and every form it draws) with the document's font cache on or off, and
// the font programs a page reads bounded by one budget that counts cached fonts too.
#include "core/interp/page_fonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "interp/font_fingerprint.hpp"
#include "interp/page_fixture.hpp"
#include "support/font_load_pdf.hpp"
#include "support/ttf_builder.hpp"

namespace veltrin {
namespace {

using testing::FontLoadPdfOptions;
using testing::InterpreterRun;

PDFDocument::Ptr open(const std::string& bytes, std::size_t object_cache) {
  auto doc = PDFDocument::new_with_cache(as_bytes(bytes), "", object_cache);
  EXPECT_TRUE(doc) << doc.error().message();
  return doc ? *doc : nullptr;
}

// What one run of the first page gave the device, with the font of every string, and the font
// work the run did.
struct PageRun {
  std::vector<std::string> record;
  std::size_t builds = 0;
  std::size_t program_bytes = 0;
};

PageRun run_page(const PDFDocument::Ptr& doc, bool caching,
                 std::size_t program_limit = limits::kMaxPageFontProgramBytes) {
  InterpreterRun run(caching);
  run.interp.page_fonts = PageFonts(program_limit);
  testing::run_first_page(run, doc);
  PageRun out;
  out.record = run.device.calls;
  std::map<const PDFCIDFont*, std::string> fingerprints;
  for (const auto& s : run.device.strings) {
    const PDFCIDFont* font = s.textstate.font.get();
    auto [it, added] = fingerprints.try_emplace(font);
    if (added) it->second = testing::font_fingerprint(font);
    out.record.push_back(s.textstate.fontname.value_or("-") + " " + it->second);
  }
  out.builds = run.interp.page_fonts.builds();
  out.program_bytes = run.interp.page_fonts.program_bytes();
  return out;
}

std::size_t cached_fonts(const PDFDocument::Ptr& doc) {
  std::lock_guard lock(doc->font_cache().mutex);
  return doc->font_cache().value.size();
}

TEST(PageFonts, OneFontUnderFiveHundredNamesIsBuiltOnce) {
  for (bool nameless : {false, true}) {
    SCOPED_TRACE(nameless ? "nameless" : "named");
    const std::string bytes = testing::make_font_load_pdf(
        FontLoadPdfOptions{.names = 500, .program_padding = 200'000, .nameless = nameless});
    const PageRun reference = run_page(open(bytes, 0), false);
    EXPECT_EQ(reference.builds, 1u);
    EXPECT_GT(reference.program_bytes, 200'000u);
    // F0, F249 and F499 each show one string; a font whose dictionary names none goes by the
    // name it was selected under.
    ASSERT_GE(reference.record.size(), 3u);
    const std::string middle = reference.record[reference.record.size() - 2];
    EXPECT_EQ(middle.rfind(nameless ? "F249 F249 H" : "F249 Sans H", 0), 0u) << middle;
    for (std::size_t capacity : {0u, 64u}) {
      const auto doc = open(bytes, capacity);
      const PageRun first = run_page(doc, true);
      const PageRun second = run_page(doc, true);
      EXPECT_EQ(first.record, reference.record);
      EXPECT_EQ(second.record, reference.record);
      EXPECT_EQ(first.builds, 1u);
      EXPECT_EQ(second.builds, 0u);  // from the document's font cache
      // The program counts against the page's budget whether built or cached.
      EXPECT_EQ(second.program_bytes, reference.program_bytes);
      EXPECT_EQ(cached_fonts(doc), 1u);
      const PageRun off = run_page(doc, false);
      EXPECT_EQ(off.record, reference.record);
      EXPECT_EQ(off.builds, 1u);
    }
  }
}

TEST(PageFonts, AFormDrawnTenThousandTimesBuildsItsFontOnce) {
  // With resources of its own, and sharing the page's (500 names, 1,000 images).
  for (bool inherits : {false, true}) {
    SCOPED_TRACE(inherits ? "page resources" : "own resources");
    const std::string bytes = testing::make_font_load_pdf(FontLoadPdfOptions{
        .names = inherits ? 500u : 1u, .program_padding = 100'000, .form_draws = 10'000,
        .form_inherits_resources = inherits, .page_images = inherits ? 1000u : 0u});
    const PageRun off = run_page(open(bytes, 0), false);
    EXPECT_EQ(off.builds, 1u);
    const std::size_t strings = static_cast<std::size_t>(std::count_if(
        off.record.begin(), off.record.end(), [](const std::string& s) { return s[0] == 'F'; }));
    EXPECT_EQ(strings, 10'000u);
    const auto doc = open(bytes, 1024);
    const PageRun on = run_page(doc, true);
    EXPECT_EQ(on.record, off.record);
    EXPECT_EQ(on.builds, 1u);
    EXPECT_EQ(on.program_bytes, off.program_bytes);
  }
}

TEST(PageFonts, DirectFontDictionariesOfARepeatedFormAreBuiltOnce) {
  const auto doc = testing::one_page_document(
      "/Resources << /XObject << /Fm 5 0 R >> >>",
      "/Fm Do /Fm Do /Fm Do", [](testing::PdfWriter& w) {
        testing::form(w, 5,
                      "/BBox [0 0 1 1] /Resources << /Font << /D << /Subtype /Type1 "
                      "/FontDescriptor 6 0 R >> >> >>",
                      "/D 9 Tf (A) Tj");
        w.object(6, "<< /FontName /Direct >>");
      });
  for (bool caching : {false, true}) {
    const PageRun run = run_page(doc, caching);
    EXPECT_EQ(run.builds, 1u) << caching;
    EXPECT_EQ(std::count(run.record.begin(), run.record.end(), run.record.back()), 3);
  }
}

// Three composite fonts whose text comes from their TrueType programs (programs of about 1 KB),
// then one simple font without a program, selected in that order.
PDFDocument::Ptr budget_document(std::size_t object_cache) {
  testing::PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
              "/Resources << /Font << /A 10 0 R /B 20 0 R /C 30 0 R /S 40 0 R >> >> >>");
  w.stream(4, "", "BT /A 9 Tf <0024> Tj /B 9 Tf <0024> Tj /A 9 Tf <0024> Tj /C 9 Tf <0024> Tj "
                  "/S 9 Tf (A) Tj ET");
  Bytes ttf = testing::make_font({testing::format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})},
                                 {{3, 1, 0}});
  ttf.resize(1000, 0);
  for (std::uint32_t base : {10u, 20u, 30u}) {
    const std::string n = std::to_string(base);
    w.object(base, "<< /Subtype /Type0 /BaseFont /T" + n + " /Encoding /Identity-H "
                   "/DescendantFonts [" + std::to_string(base + 1) + " 0 R] >>");
    w.object(base + 1, "<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) "
                       "/Ordering (Identity) >> /FontDescriptor " + std::to_string(base + 2) +
                       " 0 R >>");
    w.object(base + 2, "<< /FontName /T" + n + " /FontFile2 " + std::to_string(base + 3) +
                       " 0 R >>");
    w.stream(base + 3, "", std::string(as_chars(ttf)));
  }
  w.object(40, "<< /Subtype /Type1 /BaseFont /Helvetica >>");
  return open(w.finish("/Root 1 0 R"), object_cache);
}

TEST(PageFonts, ProgramsPastThePageBudgetAreLeftOut) {
  // Room for one program and a half: A reads its program, B's passes the budget and is left
  // out, and so is C's, although it would fit in what B left; S has none to leave out.
  const PageRun tight = run_page(budget_document(0), false, 1500);
  EXPECT_EQ(tight.program_bytes, 1500u);
  // Eight device calls (page bracket, matrix, five strings), then the font of each string.
  ASSERT_EQ(tight.record.size(), 13u);
  const auto font_of = [&](std::size_t k) { return tight.record[8 + k]; };
  EXPECT_NE(font_of(0).find("|A:"), std::string::npos);  // A: 'A' from its program
  EXPECT_EQ(font_of(1).find("|A:"), std::string::npos);  // B: no program, no text
  EXPECT_EQ(font_of(2), font_of(0));                     // A again, as first built
  EXPECT_EQ(font_of(3).find("|A:"), std::string::npos);  // C likewise
  EXPECT_EQ(font_of(4).rfind("S Helvetica", 0), 0u);

  const PageRun roomy = run_page(budget_document(0), false);
  EXPECT_EQ(roomy.program_bytes, 3000u);
  EXPECT_NE(roomy.record[9].find("|A:"), std::string::npos);
  EXPECT_NE(roomy.record[11].find("|A:"), std::string::npos);

  // A font cache filled by a roomy run gives a tight run exactly what building would give.
  for (std::size_t capacity : {0u, 64u}) {
    const auto doc = budget_document(capacity);
    EXPECT_EQ(run_page(doc, true).record, roomy.record);
    EXPECT_EQ(run_page(doc, true, 1500).record, tight.record);
    EXPECT_EQ(run_page(doc, true, 1500).builds, 2u);  // B and C, built without programs
    EXPECT_EQ(run_page(doc, true).record, roomy.record);
    EXPECT_EQ(cached_fonts(doc), 4u);  // fonts without their programs are never kept
  }
}

}  // namespace
}  // namespace veltrin
