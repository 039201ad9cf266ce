// The images of the shared corpus exported file by file: what each document writes, with the
// caches on and off, and selected pages of the long book.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/api/extract_images.hpp"
#include "image/image_support.hpp"
#include "support/corpus_support.hpp"

namespace veltrin {
namespace {

using testing::TempDir;

// A written file: its size, and for bitmaps the bits per pixel of the header (0 otherwise).
struct Written {
  std::uint64_t size;
  int bmp_bits = 0;
  bool operator==(const Written&) const = default;
};

using Listing = std::map<std::string, Written>;

Listing listing(const std::map<std::string, std::string>& files) {
  Listing out;
  for (const auto& [name, content] : files) {
    Written w{content.size()};
    if (name.ends_with(".bmp") && content.size() > 30) {
      w.bmp_bits = std::uint8_t(content[28]) | std::uint8_t(content[29]) << 8;
    }
    if (name.ends_with(".jpg")) {
      EXPECT_EQ(content.substr(0, 2), "\xFF\xD8") << name;  // JPEG data, as stored
    }
    out.emplace(name, w);
  }
  return out;
}

std::map<std::string, std::string> export_all(const std::filesystem::path& pdf, bool caching,
                                              const ExtractOptions& base = {}) {
  TempDir dir;
  auto doc = testing::open_corpus_file(pdf, cache_capacity(caching));
  EXPECT_TRUE(doc) << pdf;
  if (!doc) return {};
  ExtractOptions options = base;
  options.caching = caching;
  auto pages = extract_pages_with_images_with_document(*doc, options, dir.path());
  EXPECT_TRUE(pages) << pdf << ": " << pages.error().message();
  std::map<std::string, std::string> out;
  for (const std::string& name : dir.names()) out[name] = dir.read(name);
  return out;
}

// Every file of the corpus; the ones not listed write nothing.
const std::map<std::string, Listing>& expected_files() {
  static const std::map<std::string, Listing> expected = {
      // DCT images, written as they are stored (their soft masks are not drawn).
      {"GeoTopo-komprimiert.pdf",
       {{"X6_1.jpg", {4189}},
        {"X7_2.jpg", {4159}},
        {"X8_3.jpg", {5069}},
        {"X9_4.jpg", {7534}},
        {"X10_5.jpg", {2729}},
        {"X11_6.jpg", {3910}},
        {"X12_7.jpg", {6724}},
        {"X13_8.jpg", {6736}},
        {"X14_9.jpg", {4450}},
        {"X23_10.jpg", {16062}}}},
      {"pdflatex-image.pdf", {{"Im1_1.jpg", {47557}}}},
      {"unreadablemetadata.pdf", {{"Im0_1.jpg", {14701}}}},
      // 781 x 627 DeviceRGB, 8 bits: rows of 2,343 bytes padded to 2,344.
      {"base64image.pdf", {{"QuickPDFImd32aa1ab_1.bmp", {54 + 2344 * 627, 24}}}},
      {"google-doc-document.pdf", {{"X11_1.bmp", {54 + 384 * 128, 24}}}},
      {"inline-image.pdf", {{"inline0_1.bmp", {54 + 48 * 16, 24}}}},
      // An image indexed over CMYK: its palette's colours, as RGB.
      {"cmyk-image.pdf", {{"I_1.bmp", {54 + 2268 * 1008, 24}}}},
      // An indexed gray image whose colour space is given by reference, followed: its palette's
      // grays.
      {"grayscale-image.pdf", {{"X0_1.bmp", {1078 + 324 * 450, 8}}}},
      // ICC-based colour spaces (given by reference): the decoded bytes, one per pixel here.
      {"imagemagick-ASCII85Decode.pdf", {{"Im0_1.bin", {256}}}},
      {"imagemagick-lzw.pdf", {{"Im0_1.bin", {256}}}},
      {"imagemagick-images.pdf",
       {{"Im0_1.bin", {256}},
        {"Im1_2.bin", {256}},
        {"Im2_3.bin", {256}},
        {"Im3_4.jpg", {1145}},
        {"Im4_5.bin", {256}},
        {"Im5_6.bin", {256}}}},
      // Group 4 fax data, decoded into a 16 x 16 1-bit bitmap.
      {"imagemagick-CCITTFaxDecode.pdf", {{"Im0_1.bmp", {62 + 4 * 16, 1}}}},
  };
  return expected;
}

TEST(CorpusImages, EveryFileWritesItsImages) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the corpus is not beside the project";
  std::size_t with_images = 0;
  for (const auto& path : files) {
    const auto written = export_all(path, true);
    const auto it = expected_files().find(path.filename().string());
    const Listing expected = it == expected_files().end() ? Listing{} : it->second;
    with_images += expected.empty() ? 0 : 1;
    EXPECT_EQ(listing(written), expected) << path.filename();
    // The caches only make it faster.
    EXPECT_TRUE(export_all(path, false) == written) << path.filename();
  }
  EXPECT_EQ(with_images, expected_files().size());
}

TEST(CorpusImages, TheFaxImageIsDecoded) {
  const auto path = std::filesystem::path(VELTRIN_CORPUS_DIR) / "imagemagick-CCITTFaxDecode.pdf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the corpus is not beside the project";
  const auto written = export_all(path, true);
  ASSERT_EQ(written.count("Im0_1.bmp"), 1u);
  const std::string bmp = written.at("Im0_1.bmp");
  ASSERT_EQ(bmp.size(), 62u + 4 * 16);
  // The picture as the page shows it (black is #), top row first.
  const char* const picture[16] = {
      "################", "################", "################", "###.########.###",
      "################", "#######.########", "#######.########", "#######.########",
      "#######.########", "################", "###.#######.####", "###.######..####",
      "####.......#####", "################", "################", "################"};
  for (int y = 0; y < 16; ++y) {
    std::string row;
    // Stored bottom-up, four bytes a row; palette entry 0 is black.
    const std::size_t at = 62 + std::size_t(15 - y) * 4;
    for (int x = 0; x < 16; ++x) {
      const bool white = (std::uint8_t(bmp[at + std::size_t(x / 8)]) >> (7 - x % 8)) & 1;
      row += white ? '.' : '#';
    }
    EXPECT_EQ(row, picture[y]) << "row " << y;
  }
}

TEST(CorpusImages, SelectedPagesOfTheLongBook) {
  const auto path = testing::corpus_book();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the book is not beside the project";
  auto doc = testing::open_corpus_file(path, 1024);
  ASSERT_TRUE(doc);
  ExtractOptions options;
  options.page_numbers = std::vector<std::size_t>{1610, 0, 805, 5000};
  TempDir dir;
  auto pages = extract_pages_with_images_with_document(*doc, options, dir.path());
  ASSERT_TRUE(pages) << pages.error().message();
  ASSERT_EQ(pages->size(), 3u);
  EXPECT_EQ((*pages)[0].pageid, 1);
  EXPECT_EQ((*pages)[1].pageid, 806);
  EXPECT_EQ((*pages)[2].pageid, 1611);
  for (const LTPage& page : *pages) EXPECT_FALSE(page.container.items.empty());
  EXPECT_TRUE(dir.names().empty());  // the book has no images
}

}  // namespace
}  // namespace veltrin
