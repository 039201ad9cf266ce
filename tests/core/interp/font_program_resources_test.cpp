// Font programs and embedded CMaps reached through a document: the loader hands the font the
// built-in encoding of its embedded Type 1 or CFF program (read once per program when caching)
// and the decoded CMap stream of a composite font.
#include <gtest/gtest.h>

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

PDFDocument::Ptr programs_document() {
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
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 64);
  return doc ? *doc : nullptr;
}

TEST(FontPrograms, LoaderReadsBuiltInEncodings) {
  const auto doc = programs_document();
  ASSERT_TRUE(doc);
  const auto resources = doc->getobj(3);
  ASSERT_TRUE(resources && resources->dict_if());
  const Bytes codes{208, 209, 210, 65};
  for (bool caching : {true, false}) {
    const LoadedResources loaded = load_resources(*resources->dict_if(), doc.get(), caching);
    const FontMap& fonts = loaded.fontmap;
    EXPECT_EQ(text_of(*fonts.at("A"), codes), "\u03B1\u03B2\u03B3A") << caching;
    EXPECT_EQ(text_of(*fonts.at("B"), codes), "\u03B1b\u03B3A") << caching;
    EXPECT_EQ(text_of(*fonts.at("C"), codes), "\u00D0\u00D1\u00D2A") << caching;
    EXPECT_EQ(text_of(*fonts.at("W"), codes), "\u03B1\u03B2\u03B3A") << caching;
    EXPECT_EQ(text_of(*fonts.at("O"), codes), "\u2014??A") << caching;  // StandardEncoding
    EXPECT_EQ(text_of(*fonts.at("K"), Bytes{0x48, 0x69, 0x49}), "hi") << caching;
  }
}

TEST(FontPrograms, OneReadingPerProgramWhenCaching) {
  const auto doc = programs_document();
  ASSERT_TRUE(doc);
  const auto object = doc->getobj(3);
  ASSERT_TRUE(object && object->dict_if());
  const PDFDict& resources = *object->dict_if();
  const LoadedResources uncached = load_resources(resources, doc.get(), false);
  {
    std::lock_guard lock(doc->program_encoding_cache().mutex);
    EXPECT_TRUE(doc->program_encoding_cache().value.empty());
  }
  const LoadedResources first = load_resources(resources, doc.get(), true);
  const LoadedResources second = load_resources(resources, doc.get(), true);
  // Fonts A and W take the program's encoding as it is: one shared map, read once.
  EXPECT_EQ(first.fontmap.at("A")->cid2unicode(), first.fontmap.at("W")->cid2unicode());
  EXPECT_NE(uncached.fontmap.at("A")->cid2unicode(), uncached.fontmap.at("W")->cid2unicode());
  EXPECT_EQ(*uncached.fontmap.at("A")->cid2unicode(), *first.fontmap.at("A")->cid2unicode());
  std::lock_guard lock(doc->program_encoding_cache().mutex);
  // The Type 1 program and the OpenType one (refused, remembered as such).
  EXPECT_EQ(doc->program_encoding_cache().value.size(), 2u);
}

// Pages run in parallel: each thread reads programs with its own FreeType library, and the
// document's cache hands every thread the same map.
TEST(FontPrograms, ReadFromManyThreads) {
  const auto doc = programs_document();
  ASSERT_TRUE(doc);
  const auto object = doc->getobj(3);
  ASSERT_TRUE(object && object->dict_if());
  const PDFDict& resources = *object->dict_if();
  constexpr int kThreads = 8;
  std::vector<std::string> texts(kThreads);
  std::vector<std::shared_ptr<const EncodingMap>> maps(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const bool caching = i % 2 == 0;
      const LoadedResources loaded = load_resources(resources, doc.get(), caching);
      texts[i] = text_of(*loaded.fontmap.at("B"), Bytes{208, 209, 210});
      if (caching) maps[i] = loaded.fontmap.at("A")->cid2unicode();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(texts[i], "\u03B1b\u03B3") << i;
  for (int i = 2; i < kThreads; i += 2) EXPECT_EQ(*maps[i], *maps[0]) << i;
}

}  // namespace
}  // namespace veltrin
