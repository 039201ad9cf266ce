// Font programs and embedded CMaps reached through a document: the loader hands the font the
// built-in encoding of its embedded Type 1 or CFF program and the decoded CMap stream of a
// composite font.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/interp/resources.hpp"
#include "font/font_programs.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;

std::string text_of(const PDFCIDFont& font, const Bytes& bytes) {
  std::string out;
  for (std::uint32_t cid : font.decode(bytes)) out += font.to_unichr(cid).value_or("?");
  return out;
}

std::string programs_pdf() {
  const Bytes type1 = testing::lmodern_math_italic();
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  w.object(3, "<< /Font << /A 10 0 R /B 11 0 R /C 12 0 R /W 13 0 R /O 14 0 R /K 20 0 R >> >>");
  // Three fonts over one program: no Encoding, Differences without a base, and a base name.
  w.object(10, "<< /Subtype /Type1 /BaseFont /LM /FontDescriptor 15 0 R >>");
  w.object(11,
           "<< /Subtype /Type1 /BaseFont /LM /FontDescriptor 15 0 R "
           "/Encoding << /Differences [209 /b] >> >>");
  w.object(12, "<< /Subtype /Type1 /BaseFont /LM /FontDescriptor 15 0 R /Encoding 19 0 R >>");
  // Its Encoding a stream: read as none.
  w.object(13, "<< /Subtype /Type1 /BaseFont /LM /FontDescriptor 15 0 R /Encoding 18 0 R >>");
  // A FontFile3 program that is not Type1C is not read.
  w.object(14, "<< /Subtype /Type1 /BaseFont /LM /FontDescriptor 17 0 R >>");
  w.object(15, "<< /Type /FontDescriptor /FontName /LM /Flags 4 /FontFile 16 0 R >>");
  w.stream(16, "/Length1 3936 /Length2 25888 /Length3 544", as_chars(type1));
  w.object(17, "<< /Type /FontDescriptor /FontName /LM /Flags 4 /FontFile3 21 0 R >>");
  w.stream(18, "", "/Differences [65 /B]");
  w.object(19, "/WinAnsiEncoding");
  w.stream(21, "/Subtype /OpenType", as_chars(type1));
  // A composite font whose Encoding is a CMap stream, by reference.
  w.object(20,
           "<< /Subtype /Type0 /BaseFont /K /Encoding 22 0 R /ToUnicode 23 0 R "
           "/DescendantFonts [<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Identity) >> >>] >>");
  w.stream(22, "/Type /CMap /CMapName /K-Map",
           "1 begincodespacerange <00> <FF> endcodespacerange\n"
           "1 begincidrange <41> <5A> 300 endcidrange\n");
  w.stream(23, "", "1 beginbfrange\n<41> <5A> <0061>\nendbfrange\n");
  return w.finish("/Root 1 0 R");
}

PDFDocument::Ptr programs_document() {
  auto doc = PDFDocument::new_with_cache(as_bytes(programs_pdf()), "", 64);
  return doc ? *doc : nullptr;
}

// Every font of the resource dictionary's Font entry, built from its dictionary.
std::map<std::string, std::shared_ptr<const PDFCIDFont>> fonts_of(const PDFDocument::Ptr& doc) {
  std::map<std::string, std::shared_ptr<const PDFCIDFont>> fonts;
  const auto resources = doc->getobj(3);
  if (!resources || resources->dict_if() == nullptr) return fonts;
  const PDFObject* font_dict = dict_get(*resources->dict_if(), "Font");
  if (font_dict == nullptr || font_dict->dict_if() == nullptr) return fonts;
  for (const auto& [name, entry] : *font_dict->dict_if()) {
    fonts[name] = build_resource_font(entry, name, doc.get()).font;
  }
  return fonts;
}

TEST(FontPrograms, LoaderReadsBuiltInEncodings) {
  const Bytes codes{208, 209, 210, 65};
  for (std::size_t capacity : {64, 0}) {
    const std::string pdf = programs_pdf();
    auto opened = PDFDocument::new_with_cache(as_bytes(pdf), "", capacity);
    ASSERT_TRUE(opened);
    const auto fonts = fonts_of(*opened);
    ASSERT_EQ(fonts.size(), 6u);
    EXPECT_EQ(text_of(*fonts.at("A"), codes), "\u03B1\u03B2\u03B3A") << capacity;
    EXPECT_EQ(text_of(*fonts.at("B"), codes), "\u03B1b\u03B3A") << capacity;
    EXPECT_EQ(text_of(*fonts.at("C"), codes), "\u00D0\u00D1\u00D2A") << capacity;
    EXPECT_EQ(text_of(*fonts.at("W"), codes), "\u03B1\u03B2\u03B3A") << capacity;
    EXPECT_EQ(text_of(*fonts.at("O"), codes), "\u2014??A") << capacity;  // StandardEncoding
    EXPECT_EQ(text_of(*fonts.at("K"), Bytes{0x48, 0x69, 0x49}), "hi") << capacity;
  }
}

// The program counts against the page's budget for font programs: a font whose program does not
// fit is built from its dictionary alone, and says so.
TEST(FontPrograms, ProgramsCountAgainstTheBudget) {
  const auto doc = programs_document();
  ASSERT_TRUE(doc);
  const auto resources = doc->getobj(3);
  ASSERT_TRUE(resources && resources->dict_if());
  const PDFObject& entry = *dict_get(*dict_get(*resources->dict_if(), "Font")->dict_if(), "A");
  const BuiltFont roomy = build_resource_font(entry, std::nullopt, doc.get());
  ASSERT_TRUE(roomy.font);
  EXPECT_FALSE(roomy.program_left_out);
  EXPECT_GT(roomy.program_bytes, 0u);
  const BuiltFont tight = build_resource_font(entry, std::nullopt, doc.get(), 100);
  ASSERT_TRUE(tight.font);
  EXPECT_TRUE(tight.program_left_out);
  EXPECT_EQ(text_of(*tight.font, Bytes{65, 208}), "A\u2014");  // StandardEncoding
}

// Pages run in parallel: each thread reads programs with its own FreeType library.
TEST(FontPrograms, ReadFromManyThreads) {
  const auto doc = programs_document();
  ASSERT_TRUE(doc);
  constexpr int kThreads = 8;
  std::vector<std::string> texts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] { texts[i] = text_of(*fonts_of(doc).at("B"), Bytes{208, 209, 210}); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(texts[i], "\u03B1b\u03B3") << i;
}

}  // namespace
}  // namespace veltrin
