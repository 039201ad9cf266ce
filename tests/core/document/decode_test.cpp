// Stream decoding as the document does it: which filters are inflated and which parameters count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc_test_support.hpp"
#include "stream_cases.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;

// Each case gives a name, the stream dictionary entries, the raw data and the expected result. The
// lambda adds objects 2 to 5 for the references in the cases.
TEST(DecodeStream, FiltersAndParameters) {
  const std::string plain = "q 1 0 0 1 0 0 cm Q";
  const std::string z = testing::zlib_compress(plain);
  // Three Up rows of four bytes, and what they decode to.
  const std::string rows("\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01\x02\x00\x00\x00\x01", 15);
  const std::string unpredicted("\x01\x02\x03\x04\x02\x03\x04\x05\x02\x03\x04\x06", 12);
  const std::string zrows = testing::zlib_compress(rows);
  // Fourteen bytes after an Up type byte: the first row is unchanged.
  const std::string one_column("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 15);

  const std::string parms = "/Filter /FlateDecode /DecodeParms ";
  // With Columns absent, each row is a tag and one byte: 02 01, 02 02, 02 03 give 1, then 1+2=3,
  // then 3+3=6. Data that is not zlib gives empty output, and the stray 02 of a short last row is
  // dropped. A null first element of DecodeParms means no predictor. Predictor 2 leaves the tag
  // bytes in, while the PNG predictor still applies to bytes that DCTDecode leaves undecoded.
  testing::expect_streams_decode({
      {"flate", "/Filter /FlateDecode", z, plain},
      {"flate by reference", "/Filter 2 0 R", z, plain},
      {"one-element array", "/Filter [/FlateDecode]", z, plain},
      {"array element by reference", "/Filter [2 0 R]", z, plain},
      {"array by reference", "/Filter 4 0 R", z, plain},
      {"chain with an image codec is left undone", "/Filter [/FlateDecode /DCTDecode]", z, z},
      {"abbreviation", "/Filter /Fl", z, plain},
      {"unresolvable filter", "/Filter 99 0 R", z, z},
      {"not zlib", "/Filter /FlateDecode", "plain text", ""},
      {"no filter", "", plain, plain},
      {"predictor", parms + "<< /Predictor 12 /Columns 4 >>", zrows, unpredicted},
      {"incomplete row dropped", parms + "<< /Predictor 12 /Columns 4 >>",
       testing::zlib_compress(rows + "\x02"), unpredicted},
      {"parameters in an array", parms + "[<< /Predictor 12 /Columns 4 >>]", zrows, unpredicted},
      {"parameters by reference", parms + "5 0 R", zrows, unpredicted},
      {"TIFF predictor not undone", parms + "<< /Predictor 2 /Columns 4 >>", zrows, rows},
      {"negative predictor is PNG", parms + "<< /Predictor -1 /Columns 4 >>", zrows, unpredicted},
      {"only the first parameters count", parms + "[null << /Predictor 12 /Columns 4 >>]", zrows,
       rows},
      {"columns by reference count as absent", parms + "<< /Predictor 12 /Columns 3 0 R >>",
       testing::zlib_compress(std::string("\x02\x01\x02\x02\x02\x03", 6)),
       std::string("\x01\x03\x06", 3)},
      {"predictor on bytes left undecoded",
       "/Filter /DCTDecode /DecodeParms << /Predictor 12 /Columns 4 >>", rows, unpredicted},
      {"predictor without a filter", "/DecodeParms << /Predictor 10 /Columns 14 >>",
       std::string("\x02", 1) + one_column.substr(0, 14), one_column.substr(0, 14)},
  }, [](PdfWriter& w) {
    // Object 3 resolves to 4, yet as /Columns by reference it counts as absent, so the default
    // width applies.
    w.object(2, "/FlateDecode");
    w.object(3, "4");
    w.object(4, "[/FlateDecode]");
    w.object(5, "<< /Predictor 12 /Columns 4 >>");
  });
}

// A stream made in memory, never parsed from the file, still decodes through the document. A
// stream with no Filter returns its bytes unchanged.
TEST(DecodeStream, StreamBuiltOutsideTheDocument) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  auto doc = testing::open_text(w.finish("/Root 1 0 R"));
  ASSERT_TRUE(doc.has_value());
  PDFDict attrs;
  attrs["Filter"] = PDFObject::name("FlateDecode");
  const PDFStream stream(attrs, testing::PdfWriter::to_bytes(testing::zlib_compress("abc")));
  EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(stream).value()), "abc");
  const auto raw = (*doc)->apply_filters(as_bytes("raw"), PDFStream());
  EXPECT_EQ(testing::bytes_text(raw.value()), "raw");
}

TEST(DecodeStream, OutputLimitCutsTheResult) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  auto doc = testing::open_text(w.finish("/Root 1 0 R"));
  ASSERT_TRUE(doc.has_value());
  // The compressed bytes are written as hex and closed with '>', the ASCIIHexDecode end marker, so
  // the chain undoes the hex first and then inflates.
  const std::string hex_of_flate = [] {
    std::string out;
    for (unsigned char c : testing::zlib_compress("abcdefgh")) {
      out += "0123456789abcdef"[c >> 4];
      out += "0123456789abcdef"[c & 15];
    }
    return out + ">";
  }();
  struct Case {
    const char* name;
    const char* filter;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"flate", "FlateDecode", testing::zlib_compress("abcdefgh")},
      {"raw", nullptr, "abcdefgh"},
      // Only the last step stops early: the hex step hands on all of the compressed data.
      {"chain", "ASCIIHexDecode FlateDecode", hex_of_flate},
  };
  for (const Case& c : cases) {
    PDFDict attrs;
    if (c.filter != nullptr) {
      PDFArray filters;
      std::string names = c.filter;
      // find gives npos for the last name, and min clamps that to the size; setting at to end + 1
      // then ends the loop.
      for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find(' ', at), names.size());
        filters.push_back(PDFObject::name(names.substr(at, end - at)));
        at = end + 1;
      }
      attrs["Filter"] = PDFObject::array(std::move(filters));
    }
    const PDFStream stream(attrs, testing::PdfWriter::to_bytes(c.data));
    EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(stream).value()), "abcdefgh") << c.name;
    // A limit of 3 keeps the first three output bytes. A limit of 0 still succeeds and gives an
    // empty result.
    EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(stream, 3).value()), "abc") << c.name;
    EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(stream, 0).value()), "") << c.name;
  }
  // With a PNG predictor the limit still gives the first bytes of the full result, although
  // each row loses its tag byte only after decompression.
  PDFDict attrs;
  attrs["Filter"] = PDFObject::name("FlateDecode");
  PDFDict parms;
  parms["Predictor"] = PDFObject::integer(12);
  parms["Columns"] = PDFObject::integer(4);
  attrs["DecodeParms"] = PDFObject::dict(std::move(parms));
  // Type byte 0 leaves each row as it is, so the full result is the twelve letters. A limit of 9
  // counts output bytes without tags: abcd, efgh, then i.
  const std::string rows("\x00" "abcd" "\x00" "efgh" "\x00" "ijkl", 15);
  const PDFStream predicted(attrs, testing::PdfWriter::to_bytes(testing::zlib_compress(rows)));
  EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(predicted).value()), "abcdefghijkl");
  EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(predicted, 9).value()), "abcdefghi");
}

}  // namespace
}  // namespace veltrin
