// Streams under chains of the general-purpose filters decode to their plain bytes, whichever
// caller asks; chains naming an image codec or an unknown filter stay encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/document/page.hpp"
#include "core/limits.hpp"
#include "doc_test_support.hpp"
#include "stream_cases.hpp"
#include "support/codec_encoders.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;

using testing::StreamCase;

// Objects the cases refer to: a filter name, an array holding it, parameters.
void check_cases(const std::vector<StreamCase>& cases) {
  // Objects 2 to 4 are added to every case's file, so cases can name a filter, a filter array or
  // parameters by reference.
  testing::expect_streams_decode(cases, [](PdfWriter& w) {
    w.object(2, "/ASCII85Decode");
    // One element direct and one through reference 2, so the array is resolved element by element.
    w.object(3, "[/ASCII85Decode 2 0 R]");
    w.object(4, "<< /Predictor 12 /Columns 4 >>");
  });
}

const std::string kPlain = "BT /F1 12 Tf 72 712 Td (Hello, filters) Tj ET\n";
// Three Up rows of four bytes, and what they decode to.
const std::string kRows("\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01\x02\x00\x00\x00\x01", 15);
const std::string kUnpredicted("\x01\x02\x03\x04\x02\x03\x04\x05\x02\x03\x04\x06", 12);

TEST(FilterChain, EachFilterAndItsAbbreviation) {
  using namespace testing;
  const std::string z = zlib_compress(kPlain);
  // Filters run left to right; in the last case 3 0 R resolves to two ASCII85 steps, hence the
  // doubly encoded input.
  check_cases({
      {"ASCII85 then Flate", "/Filter [/ASCII85Decode /FlateDecode]", ascii85_encode(z), kPlain},
      {"abbreviated", "/Filter [/A85 /Fl]", ascii85_encode(z), kPlain},
      {"LZW", "/Filter /LZWDecode", lzw_encode(kPlain), kPlain},
      {"LZW abbreviated", "/Filter /LZW", lzw_encode(kPlain), kPlain},
      {"ASCIIHex", "/Filter /ASCIIHexDecode", asciihex_encode(kPlain), kPlain},
      {"ASCIIHex abbreviated", "/Filter [/AHx]", asciihex_encode(kPlain), kPlain},
      {"RunLength", "/Filter /RunLengthDecode", runlength_encode(kPlain), kPlain},
      {"RunLength abbreviated", "/Filter /RL", runlength_encode(kPlain), kPlain},
      {"three filters in order", "/Filter [/AHx /LZW /Fl]",
       asciihex_encode(lzw_encode(z)), kPlain},
      {"filter and elements by reference", "/Filter 3 0 R", ascii85_encode(ascii85_encode(kPlain)),
       kPlain},
  });
}

TEST(FilterChain, ChainsDecodedElsewhereStayRaw) {
  const std::string hex = testing::asciihex_encode("\xFF\xD8\xFF\xE0 jpeg");
  // Expected output equals the input: a chain naming an image codec, Crypt, an unknown or wrongly
  // cased name, a string element or nothing at all is left whole, even its ASCIIHex step.
  check_cases({
      {"image under ASCIIHex and DCT", "/Filter [/ASCIIHexDecode /DCTDecode]", hex, hex},
      {"JPX", "/Filter [/FlateDecode /JPXDecode]", "raw", "raw"},
      {"JBIG2", "/Filter [/A85 /JBIG2Decode]", "raw", "raw"},
      {"CCITT", "/Filter /CCITTFaxDecode", "raw", "raw"},
      {"Crypt", "/Filter [/Crypt /FlateDecode]", "raw", "raw"},
      {"unknown name", "/Filter [/AHx /Bogus]", "41>", "41>"},
      {"a name with another case", "/Filter /asciihexdecode", "41>", "41>"},
      {"not a name", "/Filter [/AHx (FlateDecode)]", "41>", "41>"},
      {"empty array", "/Filter []", "41>", "41>"},
  });
}

TEST(FilterChain, ParametersGoToTheirFilter) {
  using namespace testing;
  const std::string zrows = zlib_compress(kRows);
  const std::string predict = "<< /Predictor 12 /Columns 4 >>";
  // An array's element i serves filter i, so parameters placed first go to ASCII85 and the rows
  // stay predicted; a lone dictionary reaches the Flate or LZW step; only the PNG predictors (12)
  // are undone, never predictor 2, and never after ASCII85 or RunLength.
  check_cases({
      {"element i for filter i", "/Filter [/A85 /Fl] /DecodeParms [null " + predict + "]",
       ascii85_encode(zrows), kUnpredicted},
      {"element for the wrong filter", "/Filter [/A85 /Fl] /DecodeParms [" + predict + " null]",
       ascii85_encode(zrows), kRows},
      {"a lone dictionary serves the chain", "/Filter [/A85 /Fl] /DecodeParms " + predict,
       ascii85_encode(zrows), kUnpredicted},
      {"parameters by reference", "/Filter [/A85 /Fl] /DecodeParms [null 4 0 R]",
       ascii85_encode(zrows), kUnpredicted},
      {"LZW with a predictor", "/Filter /LZWDecode /DecodeParms " + predict, lzw_encode(kRows),
       kUnpredicted},
      {"LZW without a predictor", "/Filter /LZWDecode", lzw_encode(kRows), kRows},
      {"TIFF predictor is not undone", "/Filter /LZW /DecodeParms << /Predictor 2 /Columns 4 >>",
       lzw_encode(kRows), kRows},
      {"no predictor after ASCII85", "/Filter /A85 /DecodeParms " + predict,
       ascii85_encode(kRows), kRows},
      {"no predictor after RunLength", "/Filter /RL /DecodeParms " + predict,
       runlength_encode(kRows), kRows},
  });
}

TEST(FilterChain, LzwReadsEarlyChange) {
  using namespace testing;
  // Long enough for the codes to widen, where the two conventions part.
  std::string text;
  // 400 short items give a text long enough for the code width to grow past 9 bits.
  for (int i = 0; i < 400; ++i) text += "Tj " + std::to_string(i * 37 % 101) + " ";
  // 4294967296 is 2^32, whose low 32 bits are 0, so the data is encoded with EarlyChange 0.
  check_cases({
      {"EarlyChange 0", "/Filter /LZWDecode /DecodeParms << /EarlyChange 0 >>",
       lzw_encode(text, 0), text},
      {"EarlyChange 1", "/Filter /LZWDecode /DecodeParms << /EarlyChange 1 >>",
       lzw_encode(text, 1), text},
      {"default is 1", "/Filter /LZWDecode", lzw_encode(text, 1), text},
      {"a non-integer counts as absent", "/Filter /LZWDecode /DecodeParms << /EarlyChange /No >>",
       lzw_encode(text, 1), text},
      {"only the low 32 bits count", "/Filter /LZW /DecodeParms << /EarlyChange 4294967296 >>",
       lzw_encode(text, 0), text},
  });
}

TEST(FilterChain, PageContentsAreDecoded) {
  const std::string z = testing::zlib_compress(kPlain);
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R] >>");
  w.stream(4, "/Filter [/A85 /Fl]", testing::ascii85_encode(z));
  w.stream(5, "/Filter /LZWDecode", testing::lzw_encode("0 g"));
  auto doc = testing::open_text(w.finish("/Root 1 0 R"));
  ASSERT_TRUE(doc.has_value());
  auto page = PDFPage::get_page_by_index(**doc, 0);
  ASSERT_TRUE(page.has_value());
  // One decoded buffer per stream in the /Contents array, in order.
  const auto contents = PDFPage::get_contents(*page, **doc);
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(testing::bytes_text(contents[0]), kPlain);
  EXPECT_EQ(testing::bytes_text(contents[1]), "0 g");
}

TEST(FilterChain, CorpusImagesUnderLzwAndAscii85) {
  // The same 16 x 16 grey image written by ImageMagick under each filter; pdfimages
  // (poppler-utils 22.12) gives samples whose CRC-32 is 0x5848EB7B.
  for (const char* name : {"imagemagick-lzw.pdf", "imagemagick-ASCII85Decode.pdf"}) {
    const std::string path = std::string(VELTRIN_CORPUS_DIR) + "/" + name;
    // The corpus is optional; without it the test is skipped rather than failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared corpus beside the project";
    const Bytes file = testing::read_file(path);
    auto doc = PDFDocument::new_with_cache(file, "", 16);
    ASSERT_TRUE(doc.has_value()) << name;
    auto image = (*doc)->getobj(8);
    ASSERT_TRUE(image.has_value() && image->is_stream()) << name;
    const auto samples = (*doc)->decode_stream(*image->stream_if());
    ASSERT_TRUE(samples.has_value()) << name;
    // 16 x 16 samples of one byte each give 256.
    ASSERT_EQ(samples->size(), 256u) << name;
    EXPECT_EQ(crc32(0, samples->data(), uInt(samples->size())), 0x5848EB7Bu) << name;
  }
}

TEST(FilterChain, LzwBombStopsAtTheCeiling) {
  // Flate data that inflates to LZW codes that expand a few thousandfold: the entries grow to
  // 3839 zero bytes each, and then the longest is repeated until far past the ceiling.
  std::vector<unsigned> codes{0};
  for (unsigned j = 258; j < 4096; ++j) codes.push_back(j);
  // 75000 repeats of 4095 would expand to 75000 x 3839, about 288 million zero bytes.
  codes.insert(codes.end(), 75000, 4095);
  const std::string lzw = testing::lzw_codes(codes);
  const std::string z = testing::zlib_compress(lzw);
  ASSERT_LT(z.size(), 10000u);
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  w.stream(2, "/Filter [/FlateDecode /LZWDecode]", z);
  auto doc = testing::open_text(w.finish("/Root 1 0 R"));
  ASSERT_TRUE(doc.has_value());
  auto obj = (*doc)->getobj(2);
  ASSERT_TRUE(obj.has_value());
  auto decoded = (*doc)->decode_stream(*obj->stream_if());
  ASSERT_TRUE(decoded.has_value());
  // The output stops exactly at the limit, and every byte of it is zero.
  EXPECT_EQ(decoded->size(), limits::kMaxDecodedStreamSize);
  EXPECT_EQ(std::count(decoded->begin(), decoded->end(), 0),
            std::ptrdiff_t(limits::kMaxDecodedStreamSize));
}

}  // namespace
}  // namespace veltrin
