// Whole documents with their images exported: files in page order through pages and forms, one
// numbering for the run, failed exports skipped, selection, caches, and the errors that end the
// call.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/api/extract_images.hpp"
#include "image/image_support.hpp"
#include "support/codec_encoders.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {
namespace {

using namespace std::string_literals;

// Page 1 draws a JPEG, a gray bitmap and a form holding an RGB image; page 2 an image whose
// Flate data is broken and an inline gray image; page 3 the JPEG again. Without its media box
// page 2 fails in the page tree.
std::string image_document(bool page2_without_mediabox = false) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R] /Count 3 "
              "/Resources << /XObject << /Im1 3 0 R /Im2 4 0 R /Fm1 5 0 R /ImBad 6 0 R >> >> >>");
  w.stream(3, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter /DCTDecode",
           "jpeg bytes");
  w.stream(4, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
              "/ColorSpace /DeviceGray",
           "ab");
  w.stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
              "/Resources << /XObject << /Im3 7 0 R >> >>",
           "q 10 0 0 10 0 0 cm /Im3 Do Q");
  w.stream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
              "/ColorSpace /DeviceGray /Filter /FlateDecode",
           "not zlib");
  w.stream(7, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter /FlateDecode",
           zlib_compress("rgb"));
  const std::string box = " /MediaBox [0 0 200 200]";
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R" + box + " >>");
  w.stream(11, "", "q 20 0 0 20 10 10 cm /Im1 Do Q q 20 0 0 20 50 10 cm /Im2 Do Q /Fm1 Do");
  w.object(12, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R" +
                   (page2_without_mediabox ? "" : box) + " >>");
  w.stream(13, "", "q 5 0 0 5 0 0 cm /ImBad Do Q q 5 0 0 5 9 9 cm BI /W 1 /H 1 /BPC 8 /CS /G "
                   "ID z EI Q");
  w.object(14, "<< /Type /Page /Parent 2 0 R /Contents 15 0 R" + box + " >>");
  w.stream(15, "", "q 30 0 0 30 100 100 cm /Im1 Do Q");
  return w.finish("/Root 1 0 R");
}

// The images anywhere in the page, in order, figures opened.
void page_images(const LTLayoutContainer& container, std::vector<LTImage>& out) {
  for (const LTItem& item : container.items) {
    if (const auto* image = std::get_if<LTImage>(&item)) out.push_back(*image);
    if (const auto* figure = std::get_if<Owned<LTFigure>>(&item)) {
      page_images((*figure)->container, out);
    }
  }
}

void image_names(const LTLayoutContainer& container, std::vector<std::string>& out) {
  std::vector<LTImage> images;
  page_images(container, images);
  for (const LTImage& image : images) out.push_back(image.name);
}

std::map<std::string, std::string> files_in(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : dir.names()) out[name] = dir.read(name);
  return out;
}

TEST(ExtractPagesWithImages, FilesInPageOrder) {
  const auto doc = open_document(image_document());
  ASSERT_NE(doc, nullptr);
  TempDir dir;
  Result<std::vector<LTPage>> pages =
      extract_pages_with_images_with_document(doc, ExtractOptions{}, dir.path() / "a" / "b");
  ASSERT_TRUE(pages) << pages.error().message();
  ASSERT_EQ(pages->size(), 3u);

  std::vector<std::vector<std::string>> names(3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*pages)[i].pageid, std::int32_t(i + 1));
    image_names((*pages)[i].container, names[i]);
  }
  // A failed export leaves its image in the page.
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                       {"Im1", "Im2", "Im3"}, {"ImBad", "inline0"}, {"Im1"}}));

  const std::filesystem::path out = dir.path() / "a" / "b";
  EXPECT_EQ(file_names(out), (std::vector<std::string>{"Im1_1.jpg", "Im1_5.jpg", "Im2_2.bmp",
                                                       "Im3_3.bmp", "inline0_4.bmp"}));
  EXPECT_EQ(read_file(out / "Im1_5.jpg"), "jpeg bytes");
  EXPECT_EQ(read_file(out / "Im3_3.bmp").substr(54), "bgr\0"s);
  EXPECT_EQ(read_file(out / "inline0_4.bmp").substr(1078), "z\0\0\0"s);
}

TEST(ExtractPagesWithImages, SelectionAndCaches) {
  const std::string bytes = image_document();
  ExtractOptions options;
  options.page_numbers = std::vector<std::size_t>{2, 0, 2};
  TempDir cached;
  auto pages = extract_pages_with_images_with_document(open_document(bytes), options,
                                                       cached.path());
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0].pageid, 1);
  EXPECT_EQ((*pages)[1].pageid, 3);
  EXPECT_EQ(cached.names(),
            (std::vector<std::string>{"Im1_1.jpg", "Im1_4.jpg", "Im2_2.bmp", "Im3_3.bmp"}));

  // Without the object cache and font caching: the same pages and the same files.
  options.caching = false;
  TempDir uncached;
  auto again = extract_pages_with_images_with_document(open_document(bytes, 0), options,
                                                       uncached.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *pages);
  EXPECT_EQ(files_in(uncached), files_in(cached));

  options.maxpages = 1;
  TempDir one;
  ASSERT_TRUE(extract_pages_with_images_with_document(open_document(bytes), options, one.path()));
  EXPECT_EQ(one.names(), (std::vector<std::string>{"Im1_1.jpg", "Im2_2.bmp", "Im3_3.bmp"}));
}

TEST(ExtractPagesWithImages, ErrorsEndTheCall) {
  TempDir dir;
  {
    std::ofstream file(dir.path() / "plain");
  }
  auto on_file = extract_pages_with_images_with_document(open_document(image_document()),
                                                         ExtractOptions{}, dir.path() / "plain");
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().kind(), PdfError::Kind::Io);

  // A selected page that fails in the page tree: nothing is interpreted, nothing written.
  const auto broken = open_document(image_document(true));
  ASSERT_NE(broken, nullptr);
  TempDir out;
  auto failed = extract_pages_with_images_with_document(broken, ExtractOptions{}, out.path());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(out.names().empty());
  // Not selected, it does not matter.
  ExtractOptions skip;
  skip.page_numbers = std::vector<std::size_t>{0, 2};
  auto skipped = extract_pages_with_images_with_document(broken, skip, out.path());
  ASSERT_TRUE(skipped);
  EXPECT_EQ(out.names().size(), 4u);
}

// Every page into `dir`, with the object cache and font caching on or off.
Result<std::vector<LTPage>> export_with_caching(
    const std::string& bytes, bool caching, const TempDir& dir,
    std::uint64_t image_bytes = limits::kMaxImageExportBytes) {
  ExtractOptions options;
  options.caching = caching;
  return extract_pages_with_images_with_document(open_document(bytes, caching ? 1024 : 0),
                                                 options, dir.path(), image_bytes);
}

// A page that draws one 100 x 100 RGB image (a 30,054-byte bitmap) 50 times, then a JPEG.
TEST(ExtractPagesWithImages, TheRunKeepsToItsByteBudget) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  w.stream(3, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter /FlateDecode",
           zlib_compress(std::string(30'000, 'x')));
  w.stream(4, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter /DCTDecode",
           "jpeg bytes");
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /Big 3 0 R /Small 4 0 R >> >> >>");
  std::string content;
  for (int i = 0; i < 50; ++i) content += "/Big Do ";
  w.stream(11, "", content + "/Small Do");
  const std::string bytes = w.finish("/Root 1 0 R");

  for (const bool caching : {true, false}) {
    SCOPED_TRACE(caching);
    TempDir dir;
    // Room for three bitmaps and a little more.
    auto pages = export_with_caching(bytes, caching, dir, 3 * 30'054 + 100);
    ASSERT_TRUE(pages) << pages.error().message();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Big_1.bmp", "Big_2.bmp", "Big_3.bmp"}));
    // Every image stays in its page.
    ASSERT_EQ(pages->size(), 1u);
    std::vector<std::string> names;
    image_names((*pages)[0].container, names);
    EXPECT_EQ(names.size(), 51u);
    EXPECT_EQ(names.back(), "Small");
  }
}

// A form that draws a JPEG whose hex text follows 100,000 blanks (decoding it makes far more
// than its file) and a fax image, drawn 20 times; between them an inline JPEG of the same data.
std::string drawn_again_document() {
  const std::string jpeg = "\xFF\xD8 jpeg \xFF\xD9";
  const std::string coded = zlib_compress(std::string(100'000, ' ') + asciihex_encode(jpeg));
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  w.stream(3, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode]",
           coded);
  w.stream(4, "/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 1 "
              "/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 >>",
           pack_bits("001 00110101 010 1 111"));
  w.stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
              "/Resources << /XObject << /Jpeg 3 0 R /Fax 4 0 R >> >>",
           "/Jpeg Do /Fax Do");
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /F0 5 0 R >> >> >>");
  std::string content;
  for (int i = 0; i < 20; ++i) {
    content += "/F0 Do ";
    if (i == 10) {
      content += "BI /W 8 /H 8 /BPC 8 /CS /RGB /F [/Fl /AHx /DCT] ID " + coded + " EI ";
    }
  }
  w.stream(11, "", content);
  return w.finish("/Root 1 0 R");
}

// Drawn again, an image of the document is copied from its earlier file, not decoded and paid
// for again; the files are the same with the object cache on or off and whatever the run
// remembers (many exports, one, none).
TEST(ExtractPagesWithImages, DrawnAgainImagesAreCopied) {
  const std::string bytes = drawn_again_document();
  const std::uint64_t jpeg_made = 100'000 + 2 * 10 + 1 + 10;
  std::map<std::string, std::string> expected;
  for (const std::size_t memo : {limits::kImageExportMemoEntries, std::size_t{1}, std::size_t{0}}) {
    for (const bool caching : {true, false}) {
      SCOPED_TRACE(std::to_string(memo) + (caching ? " entries, cached" : " entries, uncached"));
      TempDir dir;
      ExtractOptions options;
      options.caching = caching;
      auto pages = extract_pages_with_images_with_document(
          open_document(bytes, caching ? 1024 : 0), options, dir.path(),
          limits::kMaxImageExportBytes, memo);
      ASSERT_TRUE(pages) << pages.error().message();
      const std::map<std::string, std::string> files = files_in(dir);
      EXPECT_EQ(files.size(), 41u);
      EXPECT_EQ(files.at("Jpeg_40.jpg"), "\xFF\xD8 jpeg \xFF\xD9");
      EXPECT_EQ(files.at("inline0_23.jpg"), files.at("Jpeg_1.jpg"));
      EXPECT_EQ(files.at("Fax_41.bmp"), files.at("Fax_2.bmp"));
      if (expected.empty()) expected = files;
      EXPECT_EQ(files, expected);
    }
  }
  // Room for the decoding of three such JPEGs (and their fax images): remembered, every draw is
  // written; decoded again on each draw, three are, and the inline one (never remembered) pays
  // in full either way.
  const std::uint64_t budget = 3 * jpeg_made + 1000;
  for (const bool caching : {true, false}) {
    TempDir remembered;
    ExtractOptions options;
    options.caching = caching;
    ASSERT_TRUE(extract_pages_with_images_with_document(open_document(bytes, caching ? 1024 : 0),
                                                        options, remembered.path(), budget));
    EXPECT_EQ(remembered.names().size(), 41u) << caching;
    TempDir forgotten;
    ASSERT_TRUE(extract_pages_with_images_with_document(open_document(bytes, caching ? 1024 : 0),
                                                        options, forgotten.path(), budget, 0));
    EXPECT_EQ(forgotten.names(), (std::vector<std::string>{"Fax_2.bmp", "Fax_4.bmp", "Fax_6.bmp",
                                                           "Jpeg_1.jpg", "Jpeg_3.jpg",
                                                           "Jpeg_5.jpg"}))
        << caching;
  }
}

// One JPEG whose Flate-in-Flate data inflates past the decoded-size ceiling, drawn 20 times
// through a form, then a good JPEG, a gray image and a fax image: the bomb is decoded (and paid
// for) once, so the images after it are written.
TEST(ExtractPagesWithImages, ABombDrawnAgainHidesNothingAfterIt) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  w.stream(3, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode /DCTDecode]",
           zlib_compress(zlib_zeros(std::uint64_t{300} << 20)));
  w.stream(4, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
              "/Resources << /XObject << /Bomb 3 0 R >> >>",
           "/Bomb Do");
  w.stream(5, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
              "/ColorSpace /DeviceRGB /Filter /DCTDecode",
           "jpeg bytes");
  w.stream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
              "/ColorSpace /DeviceGray",
           "ab");
  w.stream(7, "/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 1 "
              "/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 >>",
           pack_bits("001 00110101 010 1 111"));
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /F0 4 0 R /Jpeg 5 0 R /Gray 6 0 R /Fax 7 0 R >> >> >>");
  std::string content;
  for (int i = 0; i < 20; ++i) content += "/F0 Do ";
  w.stream(11, "", content + "/Jpeg Do /Gray Do /Fax Do");
  TempDir dir;
  ASSERT_TRUE(export_with_caching(w.finish("/Root 1 0 R"), true, dir));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Fax_3.bmp", "Gray_2.bmp", "Jpeg_1.jpg"}));
  EXPECT_EQ(dir.read("Jpeg_1.jpg"), "jpeg bytes");
}

// One gray 3 x 2 image, Flate with a PNG predictor, drawn five times: its parameters inline, by
// reference, as an array holding a reference, with every entry the export reads by reference
// (inside the parameters too), and with a reference that leads nowhere.
std::string referenced_parameters_document() {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  const std::string rows = zlib_compress(std::string("\0abc\0def", 8));
  const std::string common = "/Type /XObject /Subtype /Image ";
  const std::string size = "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray ";
  w.stream(3, common + size + "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 3 >>",
           rows);
  w.stream(4, common + size + "/Filter /FlateDecode /DecodeParms 20 0 R", rows);
  w.stream(5, common + size + "/Filter [/FlateDecode] /DecodeParms [21 0 R]", rows);
  w.stream(6, common + "/Width 30 0 R /Height 31 0 R /BitsPerComponent 32 0 R /ColorSpace 33 0 R "
                       "/ImageMask 34 0 R /Filter 35 0 R /DecodeParms << /Predictor 36 0 R "
                       "/Columns 37 0 R >>",
           rows);
  w.stream(7, common + size + "/Filter /FlateDecode /DecodeParms 99 0 R", rows);
  w.object(20, "<< /Predictor 12 /Columns 3 >>");
  w.object(21, "22 0 R");  // a chain of references
  w.object(22, "<< /Predictor 12 /Columns 3 >>");
  w.object(30, "3");
  w.object(31, "2");
  w.object(32, "8");
  w.object(33, "[38 0 R]");
  w.object(34, "false");
  w.object(35, "[/FlateDecode]");
  w.object(36, "12");
  w.object(37, "3");
  w.object(38, "/DeviceGray");
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /Im1 3 0 R /Im2 4 0 R /Im3 5 0 R /Im4 6 0 R "
               "/Im5 7 0 R >> >> >>");
  w.stream(11, "", "/Im1 Do /Im2 Do /Im3 Do /Im4 Do /Im5 Do");
  return w.finish("/Root 1 0 R");
}

TEST(ExtractPagesWithImages, EntriesGivenByReferenceAreFollowed) {
  const std::string bytes = referenced_parameters_document();
  for (const bool caching : {true, false}) {
    SCOPED_TRACE(caching);
    TempDir dir;
    auto pages = export_with_caching(bytes, caching, dir);
    ASSERT_TRUE(pages) << pages.error().message();
    // A reference that leads nowhere counts as missing: without its predictor the data passes
    // the expected size and the export fails.
    ASSERT_EQ(dir.names(), (std::vector<std::string>{"Im1_1.bmp", "Im2_2.bmp", "Im3_3.bmp",
                                                     "Im4_4.bmp"}));
    const std::string first = dir.read("Im1_1.bmp");
    EXPECT_EQ(first.substr(1078), "def\0abc\0"s);  // rows bottom-up, padded to 4 bytes
    for (const char* name : {"Im2_2.bmp", "Im3_3.bmp", "Im4_4.bmp"}) {
      EXPECT_EQ(dir.read(name), first) << name;
    }
    // The layout items read the same values.
    std::vector<LTImage> images;
    for (const LTItem& item : (*pages)[0].container.items) {
      if (const auto* figure = std::get_if<Owned<LTFigure>>(&item)) {
        for (const LTItem& inner : (*figure)->container.items) {
          if (const auto* image = std::get_if<LTImage>(&inner)) images.push_back(*image);
        }
      }
    }
    ASSERT_EQ(images.size(), 5u);
    for (const LTImage& image : images) {
      SCOPED_TRACE(image.name);
      EXPECT_EQ(image.srcsize, (ImageSrcSize{3, 2}));
      EXPECT_EQ(image.bits, 8);
      EXPECT_FALSE(image.imagemask);
      EXPECT_EQ(image.colorspace, (std::vector<std::string>{"DeviceGray"}));
    }
  }
}

// Indexed images whose palettes are reached through references in every place a file may put
// one (a lookup string far longer than a palette reads among them), a 1-bit image whose Decode
// array is a reference, another whose colour space is an ICC profile of one component given by
// reference, Group 4 fax data with its parameters by reference, an indexed image whose bits per
// component pass 32 bits, and inline images: one with its palette inline, one naming a colour
// space of the page's resources (whose palette is not at hand where the image is exported).
std::string palettes_and_fax_document() {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  const std::string common = "/Type /XObject /Subtype /Image ";
  const std::string red_green = std::string("\xFF\0\0\0\xFF\0", 6);
  w.stream(3, common + "/Width 2 /Height 1 /BitsPerComponent 8 "
                       "/ColorSpace [/Indexed /DeviceRGB 1 20 0 R]",
           std::string("\0\x01", 2));
  w.stream(4, common + "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace 21 0 R",
           std::string("\0\x01", 2));
  w.stream(5, common + "/Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                       "/Decode 27 0 R",
           "\xA0");
  // One coded row, black then three white, of a 4 x 2 image.
  w.stream(6, common + "/Width 4 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                       "/Filter /CCITTFaxDecode /DecodeParms 28 0 R",
           "\x26\xAA");
  w.stream(7, common + "/Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace [/ICCBased 30 0 R] "
                       "/Decode [1 0]",
           "\xA0");
  // 2^32 + 1 bits, which modulo 2^32 would be one.
  w.stream(8, common + "/Width 2 /Height 1 /BitsPerComponent 4294967297 "
                       "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>]",
           "\x40");
  w.stream(9, common + "/Width 2 /Height 1 /BitsPerComponent 8 "
                       "/ColorSpace [/Indexed /DeviceRGB 1 32 0 R]",
           std::string("\0\x01", 2));
  w.stream(20, "/Filter /FlateDecode", zlib_compress(red_green));
  w.object(21, "[/Indexed 22 0 R 23 0 R 24 0 R]");
  w.object(22, "[/ICCBased 25 0 R]");
  w.object(23, "1");
  w.object(24, "<FF0000 00FF00>");
  w.stream(25, "/N 26 0 R", "profile");
  w.object(26, "3");
  w.object(27, "[1 0]");
  w.object(28, "<< /K 29 0 R /Columns 4 >>");
  w.object(29, "-1");
  w.stream(30, "/N 31 0 R", "profile");
  w.object(31, "1");
  w.object(32, "<FF0000 00FF00" + std::string(3000, '7') + ">");
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /Im1 3 0 R /Im2 4 0 R /Im3 5 0 R /Im4 6 0 R "
               "/Im5 7 0 R /Im6 8 0 R /Im7 9 0 R >> "
               "/ColorSpace << /CS0 21 0 R >> >> >>");
  w.stream(11, "", "/Im1 Do /Im2 Do /Im3 Do /Im4 Do /Im5 Do /Im6 Do /Im7 Do "
                   "BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF0000 00FF00>] ID \0\x01 EI "
                   "BI /W 2 /H 1 /BPC 8 /CS /CS0 ID \0\x01 EI"s);
  return w.finish("/Root 1 0 R");
}

// Filters and their parameters in arrays pair by place inline as in an XObject: a fax picture
// behind Flate, its parameters second, gives the same bitmap either way.
TEST(ExtractPagesWithImages, InlineParametersPairWithTheirFilters) {
  // Two rows of 64 pixels, black then white: horizontal white 0 black 1, then V0 to the end;
  // the second row the same (V0, V0, V0).
  const std::string coded =
      zlib_compress(pack_bits("001 00110101 010 1 1 1 1 000000000001 000000000001"));
  ASSERT_EQ(coded.find("EI"), std::string::npos);
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
  w.stream(3, "/Type /XObject /Subtype /Image /Width 64 /Height 2 /BitsPerComponent 1 "
              "/ColorSpace /DeviceGray /Filter [/FlateDecode /CCITTFaxDecode] "
              "/DecodeParms [null << /K -1 /Columns 64 >>]",
           coded);
  w.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 200 200] "
               "/Resources << /XObject << /Im1 3 0 R >> >> >>");
  w.stream(11, "", "/Im1 Do BI /W 64 /H 2 /BPC 1 /CS /G /F [/Fl /CCF] "
                   "/DP [null << /K -1 /Columns 64 >>] ID " + coded + " EI");
  TempDir dir;
  auto pages = export_with_caching(w.finish("/Root 1 0 R"), true, dir);
  ASSERT_TRUE(pages) << pages.error().message();
  ASSERT_EQ(dir.names(), (std::vector<std::string>{"Im1_1.bmp", "inline0_2.bmp"}));
  EXPECT_EQ(dir.read("inline0_2.bmp"), dir.read("Im1_1.bmp"));
  // 64 pixels a row in 8 bytes: the first black, the rest white.
  EXPECT_EQ(dir.read("Im1_1.bmp").substr(62, 8), "\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s);
}

TEST(ExtractPagesWithImages, PalettesAndFaxDataThroughReferences) {
  const std::string bytes = palettes_and_fax_document();
  // Red then green, blue-green-red in the file, padded to 8 bytes.
  const std::string red_green = "\0\0\xFF\0\xFF\0\0\0"s;
  for (const bool caching : {true, false}) {
    SCOPED_TRACE(caching);
    TempDir dir;
    auto pages = export_with_caching(bytes, caching, dir);
    ASSERT_TRUE(pages) << pages.error().message();
    ASSERT_EQ(dir.names(),
              (std::vector<std::string>{"Im1_1.bmp", "Im2_2.bmp", "Im3_3.bmp", "Im4_4.bmp",
                                        "Im5_5.bmp", "Im6_6.bin", "Im7_7.bmp", "inline0_8.bmp",
                                        "inline1_9.bin"}));
    EXPECT_EQ(dir.read("Im1_1.bmp").substr(54), red_green);
    EXPECT_EQ(dir.read("Im2_2.bmp").substr(54), red_green);
    EXPECT_EQ(dir.read("Im3_3.bmp").substr(62), "\x5F\0\0\0"s);
    EXPECT_EQ(dir.read("Im4_4.bmp").substr(62), "\xFF\0\0\0\x7F\0\0\0"s);
    EXPECT_EQ(dir.read("Im5_5.bmp").substr(62), "\x5F\0\0\0"s);
    EXPECT_EQ(dir.read("Im6_6.bin"), "\x40");
    EXPECT_EQ(dir.read("Im7_7.bmp").substr(54), red_green);
    EXPECT_EQ(dir.read("inline0_8.bmp").substr(54), red_green);
    // The indices as stored (inline data runs up to the space in front of EI).
    EXPECT_EQ(dir.read("inline1_9.bin").substr(0, 2), "\0\x01"s);
    std::vector<std::string> names;
    image_names((*pages)[0].container, names);
    EXPECT_EQ(names.size(), 9u);
    // The page keeps the bits as a 32-bit field holds them.
    std::vector<LTImage> images;
    page_images((*pages)[0].container, images);
    const auto im6 = std::ranges::find(images, "Im6", &LTImage::name);
    ASSERT_NE(im6, images.end());
    EXPECT_EQ(im6->bits, 1);
  }
}

}  // namespace
}  // namespace veltrin::testing
