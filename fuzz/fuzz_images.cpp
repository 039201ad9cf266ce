// Image export on one input, two ways. The input's bytes are the raw data of an image stream
// whose dictionary (filters, parameters, size, bits, colour space) is picked by the input's
// hash, and exported; then the input is opened as a document and the images of its first pages
// are exported with the pages. Besides memory and undefined behaviour it checks that every
// export ends in exactly one new file or in an error that formed no file name, that no written
// file is larger than the decoded-size ceiling allows, that a stream exported again gives the
// same file or error, and that a document's files are the same with and without the object
// cache, and without its exports remembered the same or the first of them.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/api/extract_images.hpp"
#include "core/document/catalog.hpp"
#include "core/image/image_writer.hpp"
#include "core/parser/parser.hpp"
#include "fuzz_target.hpp"

namespace {

using namespace veltrin;
namespace fs = std::filesystem;

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

const fs::path& scratch() {
  static const fs::path dir =
      fs::temp_directory_path() / ("fuzz-images-" + std::to_string(getpid()));
  return dir;
}

void empty_dir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// A BMP of at most the ceiling's pixels, with row padding and the largest header.
constexpr std::uint64_t kMaxFile = IMAGE_DECODE_CAP * 2 + 4096;

const char* const kDicts[] = {
    "<< /Filter /FlateDecode >>",
    "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 4 >> >>",
    "<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms << /Predictor 15 /Columns 3 >> >>",
    "<< /Filter [/AHx /LZW] /DecodeParms [null << /EarlyChange 0 /Predictor 2 /Colors 2 >>] >>",
    "<< /Filter /RunLengthDecode >>",
    "<< /Filter [/FlateDecode /DCTDecode] >>",
    "<< /Filter /JBIG2Decode >>",
    "<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 >> >>",
    "<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 100000 >> >>",
    "<< /Filter [/FlateDecode /CCF] /DecodeParms [null << /K -1 /Columns 7 /Rows 2 /BlackIs1 true "
    "/EncodedByteAlign true >>] /Decode [1 0] >>",
    "<< /ColorSpace [/Indexed /DeviceRGB 3 <FF0000 00FF00 0000FF FFFF>] /Filter /FlateDecode >>",
    "<< /CS [/I /CMYK 300 <00000000 FFFFFFFF>] /Decode [1 0] >>",
    "<< /Filter /Crypt /DecodeParms << /Predictor 2 /BitsPerComponent 8 /Colors -3 >> >>",
    "<< >>",
};

struct Shape {
  ImageSize size;
  std::int32_t bits;
  std::vector<std::string_view> colorspace;
};

const Shape kShapes[] = {
    {{4, 4}, 8, {"DeviceRGB"}},       {{16, 16}, 1, {}},
    {{3, 5}, 8, {"DeviceGray"}},      {{7, 2}, 8, {"Indexed", "DeviceRGB"}},
    {{2, 2}, 8, {"DeviceCMYK"}},      {{std::nullopt, 4}, 8, {"G"}},
    {{100000, 100000}, 8, {"RGB"}},   {{9, 9}, 16, {"ICCBased"}},
    {{-1, 3}, 8, {"DeviceGray"}},     {{65536, 4}, 1, {"DeviceGray"}},
    {{7, 3}, 2, {"Indexed", "DeviceRGB"}}, {{5, 5}, 4, {"I", "CMYK"}},
    {{33, 9}, 1, {"Indexed", "DeviceGray"}}, {{70001, 2}, 8, {"Indexed", "DeviceRGB"}},
    {{600001, 1}, 1, {"Indexed", "DeviceRGB"}},
};

void export_stream(const std::uint8_t* data, std::size_t size, std::uint64_t h) {
  const std::string_view dict_text = kDicts[h % std::size(kDicts)];
  PDFParser parser = PDFParser::from_bytes(as_bytes(dict_text));
  auto dict = parser.parse_object();
  FUZZ_CHECK(dict && dict->is_dict());
  PDFStream stream(*dict->dict_if(), Bytes(data, data + size));
  stream.set_objid(4, 0);  // an object of a document: its export is remembered
  const Shape& shape = kShapes[(h >> 8) % std::size(kShapes)];

  const fs::path dir = scratch() / "one";
  empty_dir(dir);
  auto writer = ImageWriter::create(dir);
  FUZZ_CHECK(writer.has_value());
  auto out = writer->export_image("Im0", stream, shape.size, shape.bits, shape.colorspace);
  const auto files = files_in(dir);
  if (out) {
    FUZZ_CHECK(writer->seq() >= 1);
    FUZZ_CHECK(files.size() == 1 && files.begin()->first == *out);
    FUZZ_CHECK(files.begin()->second.size() <= std::max<std::uint64_t>(kMaxFile, size));
  } else {
    FUZZ_CHECK(writer->seq() == 0 && files.empty());
  }
  // Drawn again: the same file under the next name, or the same error.
  auto again = writer->export_image("Im0", stream, shape.size, shape.bits, shape.colorspace);
  FUZZ_CHECK(again.has_value() == out.has_value());
  if (out) {
    FUZZ_CHECK(files_in(dir).at(*again) == files.begin()->second);
  } else {
    FUZZ_CHECK(again.error().message() == out.error().message());
  }
}

std::map<std::string, std::string> export_document(
    const ByteView bytes, std::size_t cache,
    std::size_t memo = limits::kImageExportMemoEntries) {
  auto doc = PDFDocument::new_with_cache(bytes, "", cache);
  if (!doc) return {};
  const fs::path dir = scratch() / ("doc" + std::to_string(cache) + "-" + std::to_string(memo));
  empty_dir(dir);
  ExtractOptions options;
  options.maxpages = 3;
  options.caching = cache > 0;
  auto pages = extract_pages_with_images_with_document(*doc, options, dir,
                                                       limits::kMaxImageExportBytes, memo);
  auto files = files_in(dir);
  if (!pages) FUZZ_CHECK(files.empty());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t h = fnv1a(data, size);
  export_stream(data, size, h);
  const ByteView bytes(data, size);
  const auto cached = export_document(bytes, 16);
  if ((h >> 16) % 4 == 0) FUZZ_CHECK(export_document(bytes, 0) == cached);
  if ((h >> 18) % 4 == 0) {
    // Without the exports remembered every draw is decoded and paid for again, so a run can use
    // up its budget sooner (a failing image drawn many times, say): its files are then the first
    // of those the run that remembers writes, named alike.
    const auto forgetting = export_document(bytes, 16, 0);
    FUZZ_CHECK(std::all_of(forgetting.begin(), forgetting.end(), [&](const auto& file) {
      const auto it = cached.find(file.first);
      return it != cached.end() && it->second == file.second;
    }));
  }
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  static const char kSeed[] =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]"
      "/Resources<</XObject<</Im1 4 0 R/Im2 5 0 R/Im3 7 0 R/Im4 8 0 R>>>>/Contents 6 0 R>>endobj\n"
      "4 0 obj<</Type/XObject/Subtype/Image/Width 2/Height 2/BitsPerComponent 8"
      "/ColorSpace/DeviceRGB/Filter/ASCIIHexDecode/Length 25>>stream\n"
      "FF000000FF000000FFFFFFFF>\nendstream endobj\n"
      "5 0 obj<</Type/XObject/Subtype/Image/Width 8/Height 1/BitsPerComponent 1"
      "/ImageMask true/Filter/RunLengthDecode/Length 3>>stream\n"
      "\x00\xA5\x80\nendstream endobj\n"
      "6 0 obj<</Length 111>>stream\n"
      "q 20 0 0 20 10 10 cm /Im1 Do Q q 8 0 0 1 50 50 cm /Im2 Do Q\n"
      "BI /W 1 /H 1 /BPC 8 /CS /G ID z EI\n"
      "/Im3 Do /Im4 Do\n"
      "endstream endobj\n"
      // An indexed image, its palette by reference, and a Group 4 fax image of two rows.
      "7 0 obj<</Type/XObject/Subtype/Image/Width 4/Height 2/BitsPerComponent 2"
      "/ColorSpace[/Indexed/DeviceRGB 3 9 0 R]/Length 2>>stream\n"
      "\x1B\xE4\nendstream endobj\n"
      "8 0 obj<</Type/XObject/Subtype/Image/Width 4/Height 2/BitsPerComponent 1"
      "/ColorSpace/DeviceGray/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns 4>>/Length 3>>"
      "stream\n\x26\xAB\xC0\nendstream endobj\n"
      "9 0 obj<FF0000 00FF00 0000FF FFFFFF>endobj\n"
      "trailer<</Root 1 0 R>>\n%%EOF\n";
  return {std::string(kSeed, sizeof kSeed - 1)};
}
