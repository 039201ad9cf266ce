// Image export: which file each image becomes, how files are named and numbered, and JBIG2
// files made standalone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/image_writer.hpp"
#include "image_support.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using namespace std::string_literals;
using testing::hex;
using testing::stream_of;
using testing::TempDir;
using testing::zlib_compress;

struct Image {
  std::string dict = "<< >>";
  std::string raw;
  ImageSize size{2, 2};
  std::int32_t bits = 8;
  std::vector<std::string_view> colorspace{"DeviceRGB"};
  std::string name = "Im0";
};

// The file name, or the error's message in angle brackets.
std::string export_one(ImageWriter& writer, const Image& image, const PDFStream& stream) {
  Result<std::string> out =
      writer.export_image(image.name, stream, image.size, image.bits, image.colorspace);
  if (!out) return "<" + out.error().message() + ">";
  return *out;
}

std::string export_one(ImageWriter& writer, const Image& image) {
  return export_one(writer, image, stream_of(image.dict, image.raw));
}

ImageWriter writer_in(const TempDir& dir) {
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  EXPECT_TRUE(writer);
  return std::move(*writer);
}

const std::string kFlate = "<< /Filter /FlateDecode >>";
constexpr std::int32_t kHuge = 100'000;  // 100,000 x 100,000 RGB: far past the ceiling

TEST(ImageExport, KindsOfFiles) {
  struct Case {
    const char* what;
    Image image;
    std::string file;     // the name of the file written, or the error
    std::string content;  // what it holds (BMP files: the pixel rows after the header)
  };
  const std::string rgb12 = "abcdefghijkl";
  const Case cases[] = {
      {"DCT alone: the stored bytes, even past the ceiling",
       {"<< /Filter /DCTDecode >>", "jpeg", {kHuge, kHuge}},
       "Im0_1.jpg",
       "jpeg"},
      {"Flate in front of DCT is undone",
       {"<< /Filter [/FlateDecode /DCT] >>", zlib_compress("jpeg")},
       "Im0_1.jpg",
       "jpeg"},
      {"JPX", {"<< /Filter /JPXDecode >>", "jp2"}, "Im0_1.jp2", "jp2"},
      {"past the ceiling without an image codec: raw bytes",
       {kFlate, zlib_compress("x"), {kHuge, kHuge}},
       "Im0_1.bin",
       zlib_compress("x")},
      {"2 x 2 RGB takes 12 bytes",
       {kFlate, zlib_compress(rgb12 + "m")},
       "<decode error: decoded data exceeds expected size (13 > 12)>",
       ""},
      {"a predictor allows one more byte a row",
       {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 2 >> >>",
        zlib_compress(std::string(15, '\0'))},
       "<decode error: decoded data exceeds expected size (15 > 14)>",
       ""},
      {"predicted rows become a 24-bit bitmap",
       {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 2 >> >>",
        zlib_compress(std::string("\0abcdef\0ghijkl", 14))},
       "Im0_1.bmp",
       "ihglkj\0\0cbafed\0\0"s},
      {"no filter: gray", {"<< >>", "wxyz", {2, 2}, 8, {"DeviceGray"}}, "Im0_1.bmp",
       "yz\0\0wx\0\0"s},
      {"abbreviations in any case", {"<< >>", "wxyz", {2, 2}, 8, {"g"}}, "Im0_1.bmp",
       "yz\0\0wx\0\0"s},
      {"full names match exactly", {"<< >>", "wxyz", {2, 2}, 8, {"devicegray"}}, "Im0_1.bin",
       "wxyz"},
      {"gray first", {"<< >>", "wxyz", {2, 2}, 8, {"G", "RGB"}}, "Im0_1.bmp", "yz\0\0wx\0\0"s},
      {"an indexed image shows its indices",
       {kFlate, zlib_compress("wxyz"), {2, 2}, 8, {"Indexed", "DeviceRGB"}},
       "Im0_1.bmp",
       "yz\0\0wx\0\0"s},
      {"indexed: one byte a pixel",
       {kFlate, zlib_compress("wxyz!"), {2, 2}, 8, {"Indexed", "DeviceRGB"}},
       "<decode error: decoded data exceeds expected size (5 > 4)>",
       ""},
      {"CalRGB has three components",
       {kFlate, zlib_compress(rgb12), {2, 2}, 8, {"CalRGB"}},
       "Im0_1.bin",
       rgb12},
      {"Lab has three components",
       {kFlate, zlib_compress(rgb12 + "m"), {2, 2}, 8, {"Lab"}},
       "<decode error: decoded data exceeds expected size (13 > 12)>",
       ""},
      {"a colour space by reference: up to the ceiling",
       {kFlate, zlib_compress(rgb12 + rgb12), {2, 2}, 8, {}},
       "Im0_1.bin",
       rgb12 + rgb12},
      {"ICC-based", {kFlate, zlib_compress(rgb12), {2, 2}, 8, {"ICCBased"}}, "Im0_1.bin", rgb12},
      {"CMYK has four",
       {kFlate, zlib_compress("abcde"), {1, 1}, 8, {"DeviceCMYK"}},
       "<decode error: decoded data exceeds expected size (5 > 4)>",
       ""},
      {"16 bits", {"<< >>", "wxyz", {1, 1}, 16, {"DeviceGray"}}, "Im0_1.bin", "wxyz"},
      {"no size", {"<< >>", "wxyz", {std::nullopt, 2}, 8, {"DeviceGray"}}, "Im0_1.bin", "wxyz"},
      {"no width", {"<< >>", "wxyz", {0, 2}, 8, {"DeviceGray"}}, "Im0_1.bin", "wxyz"},
      {"1 bit is a bitmap whatever the colour space",
       {"<< >>", "\xF0\x0F", {4, 2}, 1, {"DeviceRGB"}},
       "Im0_1.bmp",
       std::string("\x0F\0\0\0\xF0\0\0\0", 8)},
      {"fax data stays encoded",
       {"<< /Filter /CCITTFaxDecode >>", "\x26\xA0", {16, 16}, 1, {}},
       "Im0_1.bmp",
       std::string(14 * 4, '\0') + std::string("\0\0\0\0\x26\xA0\0\0", 8)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ImageWriter writer = writer_in(dir);
    const std::string file = export_one(writer, c.image);
    EXPECT_EQ(file, c.file) << c.what;
    if (file.front() == '<') {
      EXPECT_EQ(writer.seq(), 0u) << c.what;
      EXPECT_TRUE(dir.names().empty()) << c.what;
      continue;
    }
    std::string content = dir.read(file);
    if (file.ends_with(".bmp")) {
      // The offset of the pixel rows, from the header.
      const std::size_t offset = std::uint8_t(content[10]) | std::uint8_t(content[11]) << 8;
      content = content.substr(offset);
    }
    EXPECT_EQ(content, c.content) << c.what;
  }
}

TEST(ImageExport, NamesAndNumbers) {
  TempDir dir;
  ImageWriter writer = writer_in(dir);
  Image jpeg{"<< /Filter /DCTDecode >>", "jpeg"};
  jpeg.name = "Im 1/\xC3\xA9";
  EXPECT_EQ(export_one(writer, jpeg), "Im_1___1.jpg");
  // One counter for every kind.
  EXPECT_EQ(export_one(writer, Image{"<< >>", "wxyz", {2, 2}, 8, {"DeviceGray"}}), "Im0_2.bmp");
  EXPECT_EQ(export_one(writer, Image{"<< >>", "wxyz", {}, 8}), "Im0_3.bin");
  // A failure before the name is formed uses no number.
  EXPECT_EQ(export_one(writer, Image{kFlate, "junk"}),
            "<decode error: FlateDecode error: incorrect header check>");
  jpeg.name = "";
  EXPECT_EQ(export_one(writer, jpeg), "image_4.jpg");
  // A name past any file system's limit keeps its first hundred characters.
  jpeg.name = std::string(300, 'n');
  EXPECT_EQ(export_one(writer, jpeg), std::string(100, 'n') + "_5.jpg");
  // A file that cannot be created still takes its number.
  std::filesystem::create_directory(dir.path() / "Im0_6.jpg");
  jpeg.name = "Im0";
  EXPECT_EQ(export_one(writer, jpeg), "<io error: Is a directory>");
  EXPECT_EQ(export_one(writer, jpeg), "Im0_7.jpg");
  EXPECT_EQ(writer.seq(), 7u);
  EXPECT_EQ(dir.read("Im_1___1.jpg"), "jpeg");

  // A second writer over the same directory starts again and replaces the files.
  ImageWriter again = writer_in(dir);
  EXPECT_EQ(export_one(again, Image{"<< /Filter /DCTDecode >>", "new", {}, 8, {}, "Im 1/\xC3\xA9"}),
            "Im_1___1.jpg");
  EXPECT_EQ(dir.read("Im_1___1.jpg"), "new");
}

// A writer writes at most its byte budget: the export whose file would pass it is skipped
// without a number, and so is every later one, however small, without being decoded.
TEST(ImageExport, ByteBudget) {
  TempDir dir;
  // A 2 x 2 gray bitmap is 1078 + 2 * 4 bytes; a JPEG's file holds its stored bytes.
  Result<ImageWriter> created = ImageWriter::create(dir.path(), 2 * 1086 + 4);
  ASSERT_TRUE(created);
  ImageWriter& writer = *created;
  const Image gray{"<< >>", "wxyz", {2, 2}, 8, {"DeviceGray"}};
  const Image jpeg{"<< /Filter /DCTDecode >>", "jpeg"};
  EXPECT_EQ(export_one(writer, gray), "Im0_1.bmp");
  EXPECT_EQ(export_one(writer, gray), "Im0_2.bmp");
  EXPECT_EQ(writer.bytes_written(), 2u * 1086);
  const std::string spent = "<invalid argument: image export budget of 2176 bytes used up>";
  EXPECT_EQ(export_one(writer, gray), spent);
  // Four bytes would still fit, but the budget is spent; broken data is not even looked at.
  EXPECT_EQ(export_one(writer, jpeg), spent);
  EXPECT_EQ(export_one(writer, Image{kFlate, "junk"}), spent);
  EXPECT_EQ(writer.seq(), 2u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Im0_1.bmp", "Im0_2.bmp"}));

  // Raw bytes of an image past the decoding ceiling count as written too; a file that fits the
  // budget exactly is written.
  TempDir other;
  Result<ImageWriter> exact = ImageWriter::create(other.path(), 4 + zlib_compress("x").size());
  ASSERT_TRUE(exact);
  EXPECT_EQ(export_one(*exact, jpeg), "Im0_1.jpg");
  EXPECT_EQ(export_one(*exact, Image{kFlate, zlib_compress("x"), {kHuge, kHuge}}), "Im0_2.bin");
  EXPECT_EQ(export_one(*exact, jpeg), "<invalid argument: image export budget of " +
                                          std::to_string(4 + zlib_compress("x").size()) +
                                          " bytes used up>");
  // The default is the run's limit.
  Result<ImageWriter> plain = ImageWriter::create(other.path());
  ASSERT_TRUE(plain);
  EXPECT_EQ(export_one(*plain, jpeg), "Im0_1.jpg");
}

TEST(ImageExport, CreatesTheDirectory) {
  TempDir dir;
  const std::filesystem::path nested = dir.path() / "out" / "a" / "b";
  ASSERT_TRUE(ImageWriter::create(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(ImageWriter::create(nested));  // an existing directory is fine

  {
    std::ofstream file(dir.path() / "plain");
  }
  Result<ImageWriter> on_file = ImageWriter::create(dir.path() / "plain");
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().kind(), PdfError::Kind::Io);
  EXPECT_FALSE(ImageWriter::create(dir.path() / "plain" / "below"));
}

// Segment headers: number, flags (type), retention byte, page, data length; then the data.
const std::string kGlobalsSegment = hex("00 00 00 00 00 00 00 00 00 00 02 AA BB");
const std::string kPageSegment = hex("00 00 00 01 30 00 01 00 00 00 01 CC");
const std::string kFileHeader = hex("97 4A 42 32 0D 0A 1A 0A 01 00 00 00 01");
const std::string kEnd = hex("00 00 00 02 31 00 01 00 00 00 00 00 00 00 03 33 00 00 00 00 00 00");

PDFStream jbig2_stream(std::string_view filter, std::vector<PDFObject> globals) {
  PDFStream stream = stream_of("<< /Filter " + std::string(filter) + " >>", kPageSegment);
  PDFArray params;
  for (PDFObject& g : globals) {
    PDFDict p;
    p.emplace("JBIG2Globals", std::move(g));
    params.push_back(PDFObject::dict(std::move(p)));
  }
  if (params.size() == 1) {
    stream.attrs.emplace("DecodeParms", params.front());
  } else if (!params.empty()) {
    stream.attrs.emplace("DecodeParms", PDFObject::array(std::move(params)));
  }
  return stream;
}

TEST(ImageExport, Jbig2Files) {
  TempDir dir;
  ImageWriter writer = writer_in(dir);
  const Image image{"", "", {8, 1}, 1, {"DeviceGray"}};

  EXPECT_EQ(export_one(writer, image, jbig2_stream("/JBIG2Decode", {})), "Im0_1.jb2");
  EXPECT_EQ(dir.read("Im0_1.jb2"), kFileHeader + kPageSegment + kEnd);

  // The globals come first, inflated, without their trailing line feeds.
  const PDFObject globals = PDFObject::stream(
      stream_of(kFlate, zlib_compress(kGlobalsSegment + "\n\n")));
  EXPECT_EQ(export_one(writer, image, jbig2_stream("/JBIG2Decode", {globals})), "Im0_2.jb2");
  EXPECT_EQ(dir.read("Im0_2.jb2"), kFileHeader + kGlobalsSegment + kPageSegment + kEnd);

  // Globals left as a reference are not there to use.
  EXPECT_EQ(export_one(writer, image, jbig2_stream("/JBIG2Decode", {PDFObject::ref(7, 0)})),
            "Im0_3.jb2");
  EXPECT_EQ(dir.read("Im0_3.jb2"), kFileHeader + kPageSegment + kEnd);

  EXPECT_EQ(export_one(writer, image,
                       jbig2_stream("[/JBIG2Decode /JBIG2Decode]", {globals, globals})),
            "<invalid argument: There should never be more than one JBIG2Globals associated "
            "with a JBIG2 embedded image>");
  // Globals that cannot be decoded fail the export before a name is formed.
  const PDFObject broken = PDFObject::stream(stream_of(kFlate, "junk"));
  EXPECT_EQ(export_one(writer, image, jbig2_stream("/JBIG2Decode", {broken})),
            "<decode error: FlateDecode error: incorrect header check>");
  EXPECT_EQ(writer.seq(), 3u);
}

}  // namespace
}  // namespace veltrin
