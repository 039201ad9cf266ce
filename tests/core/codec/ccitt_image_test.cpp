// Whole group 4 images from PDF files, decoded by both decoders and compared with the bitmaps
// that other tools give for them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/codec/ccitt_decoder.hpp"
#include "core/codec/ccitt_runs.hpp"
#include "core/codec/flate.hpp"
#include "core/document/catalog.hpp"

namespace veltrin {
namespace {

// Undecoded stream bytes and their decode parameters. The defaults are those first_fax_image uses
// when a key is absent.
struct FaxImage {
  Bytes raw;
  std::size_t columns = 1728;
  std::size_t rows = 0;
  bool byte_align = false;
};

Bytes read_file(const std::string& path) {
  // A file that cannot be opened reads as no bytes.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_fax(const PDFObject* filter) {
  if (filter == nullptr) return false;
  // The filter may be a name or a one-element array holding that name.
  if (const PDFArray* a = filter->array_if(); a && a->size() == 1) filter = &a->front();
  return filter->name_if() && *filter->name_if() == "CCITTFaxDecode";
}

// The first image under /CCITTFaxDecode with /K -1 in the file.
std::optional<FaxImage> first_fax_image(const std::string& path) {
  const Bytes file = read_file(path);
  auto doc = PDFDocument::new_with_cache(file, "", 64);
  if (!doc) return std::nullopt;
  // Every object id of every xref section is tried. Objects that fail to load or are not streams
  // are passed over.
  for (const auto& section : (*doc)->get_xref_objids()) {
    for (std::uint32_t objid : section) {
      auto obj = (*doc)->getobj(objid);
      const PDFStream* s = obj ? obj->stream_if() : nullptr;
      if (s == nullptr || !is_fax(s->get("Filter"))) continue;
      const PDFObject* parms = s->get("DecodeParms");
      // With an array of parameters only its first entry is used, matching the single filter.
      if (parms && parms->array_if() && !parms->array_if()->empty()) {
        parms = &parms->array_if()->front();
      }
      const PDFDict* d = parms ? parms->dict_if() : nullptr;
      if (d == nullptr) continue;
      auto get_int = [&](std::string_view key) -> std::optional<std::int64_t> {
        const PDFObject* v = dict_get(*d, key);
        return v && v->int_if() ? std::optional(*v->int_if()) : std::nullopt;
      };
      // A missing /K counts as 0, so only negative /K qualifies.
      if (get_int("K").value_or(0) >= 0) continue;
      FaxImage img;
      img.raw.assign(s->rawdata.data(), s->rawdata.data() + s->rawdata.size());
      img.columns = std::size_t(get_int("Columns").value_or(1728));
      img.rows = std::size_t(get_int("Rows").value_or(0));
      const PDFObject* align = dict_get(*d, "EncodedByteAlign");
      img.byte_align = align && align->bool_if() && *align->bool_if();
      return img;
    }
  }
  return std::nullopt;
}

// Decoded with black as 1 bits, the way PBM stores pixels.
Bytes decode_black_is_1(const FaxImage& img) {
  // The third argument reverses the colours so black is the 1 bit. The second test shows the
  // complement when it is false.
  CCITTFaxDecoder decoder(img.columns, img.byte_align, true);
  decoder.feedbytes(img.raw);
  return decoder.close();
}

// The same through the decoder that keeps lines as their changes (image export's).
Bytes decode_runs_black_is_1(const FaxImage& img) {
  CCITTRunDecoder decoder(img.columns, img.byte_align);
  decoder.feedbytes(img.raw);
  // Bytes per row, rounded up: 16 columns give 2 and 2600 give 325.
  const std::size_t stride = (img.columns + 7) / 8;
  Bytes out(stride * decoder.completed(), 0);
  for (std::size_t y = 0; y < decoder.completed(); ++y) {
    const std::span<const std::uint32_t> changes = decoder.completed_line(y);
    // Changes come in pairs: an even entry starts a black run and the next entry ends it. An odd
    // count lets the last run reach the end of the line.
    for (std::size_t c = 0; c < changes.size(); c += 2) {
      const std::size_t end = c + 1 < changes.size() ? changes[c + 1] : img.columns;
      for (std::size_t x = changes[c]; x < end; ++x) {
        // Pixels are packed most significant bit first, so x = 0 is 0x80 of the row's first byte.
        out[y * stride + x / 8] |= std::uint8_t(0x80u >> (x % 8));
      }
    }
  }
  return out;
}

TEST(CcittImage, CorpusFileMatchesItsBitmap) {
  const std::string path = std::string(VELTRIN_CORPUS_DIR) + "/imagemagick-CCITTFaxDecode.pdf";
  // The test is skipped when the corpus file is absent.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared corpus beside the project";
  const auto img = first_fax_image(path);
  ASSERT_TRUE(img.has_value());
  // 16 by 16 pixels at 2 bytes per row gives the 32 expected bytes.
  ASSERT_EQ(img->columns, 16u);
  ASSERT_EQ(img->rows, 16u);
  // pdfimages (poppler-utils 22.12) writes this image as a PBM with these 32 data bytes.
  const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xF7, 0xFF, 0xFF, 0xFE,
                          0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xEF,
                          0xEF, 0xCF, 0xF0, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(decode_black_is_1(*img), expected);
  EXPECT_EQ(decode_runs_black_is_1(*img), expected);
}

TEST(CcittImage, LibtiffEncodedPatternMatchesItsBitmap) {
  const std::string dir = std::string(VELTRIN_SOURCE_DIR) + "/tests/fixtures/ccitt/";
  const auto img = first_fax_image(dir + "g4-pattern.pdf");
  ASSERT_TRUE(img.has_value());
  // value() throws if the fixture does not inflate, which fails the test.
  const Bytes pbm = inflate_zlib(read_file(dir + "pattern.pbm.zlib")).value();
  const std::string header = "P4\n2600 108\n";
  // The bitmap is a binary PBM header followed by raw rows of 325 bytes for 108 lines.
  ASSERT_TRUE(std::equal(header.begin(), header.end(), pbm.begin()));
  const Bytes expected(pbm.begin() + std::ptrdiff_t(header.size()), pbm.end());
  ASSERT_EQ(img->columns, 2600u);
  const Bytes got = decode_black_is_1(*img);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(decode_runs_black_is_1(*img) == expected);
  // Row by row, so a failure names the first row that differs.
  const std::size_t stride = (img->columns + 7) / 8;
  for (std::size_t row = 0; row * stride < expected.size(); ++row) {
    ASSERT_TRUE(std::equal(got.begin() + std::ptrdiff_t(row * stride),
                           got.begin() + std::ptrdiff_t((row + 1) * stride),
                           expected.begin() + std::ptrdiff_t(row * stride)))
        << "row " << row;
  }
  // Without reversing, white is the 1 bit: every byte is the complement.
  CCITTFaxDecoder plain(img->columns, false, false);
  plain.feedbytes(img->raw);
  const Bytes white_is_1 = plain.close();
  ASSERT_EQ(white_is_1.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The padding bits of a row's last byte are 0 either way.
    const unsigned pad_bits = (8 - img->columns % 8) % 8;
    const auto pad = std::uint8_t(i % stride == stride - 1 ? (1u << pad_bits) - 1 : 0);
    ASSERT_EQ(std::uint8_t(white_is_1[i] ^ got[i]), std::uint8_t(~pad)) << i;
  }
}

TEST(CcittImage, DecodesOnSeveralThreadsAtOnce) {
  // The code trees are built on first use: threads that start together share one build.
  const auto img = first_fax_image(std::string(VELTRIN_SOURCE_DIR) +
                                   "/tests/fixtures/ccitt/g4-pattern.pdf");
  ASSERT_TRUE(img.has_value());
  std::vector<Bytes> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    // The image is only read, and each thread writes just its own result slot.
    threads.emplace_back([&img, &result] { result = decode_black_is_1(*img); });
  }
  for (auto& t : threads) t.join();
  // 325 bytes per row times 108 rows.
  ASSERT_EQ(results[0].size(), 325u * 108u);
  for (const auto& result : results) EXPECT_EQ(result, results[0]);
}

}  // namespace
}  // namespace veltrin
