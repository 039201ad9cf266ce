// Image export: which file each image becomes, how files are named and numbered, and JBIG2
// files made standalone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/image_budget.hpp"
#include "core/image/image_writer.hpp"
#include "image_support.hpp"
#include "support/codec_encoders.hpp"
#include "support/g4_codes.hpp"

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
const std::string kFax4 = "<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 >> >>";
constexpr std::int32_t kHuge = 100'000;  // 100,000 x 100,000 RGB: far past the ceiling
constexpr std::uint64_t kDefault = limits::kMaxImageExportBytes;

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
      {"an indexed image whose palette is not in its stream shows its indices",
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
      {"Group 3 fax data is written as stored",
       {"<< /Filter /CCITTFaxDecode >>", "\x26\xA0", {16, 16}, 1, {}},
       "Im0_1.bin",
       "\x26\xA0"},
      // One coded row of four pixels, black then three white, in a 4 x 2 image.
      {"Group 4 fax data is decoded; the row it does not reach is white",
       {kFax4, "\x26\xAA", {4, 2}, 1, {"DeviceGray"}},
       "Im0_1.bmp",
       "\xFF\0\0\0\x7F\0\0\0"s},
      {"fax data is one bit a pixel whatever the bits given",
       {kFax4, "\x26\xAA", {4, 2}, 8, {"DeviceGray"}},
       "Im0_1.bmp",
       "\xFF\0\0\0\x7F\0\0\0"s},
      {"filters in front of the fax data are undone",
       {"<< /Filter [/FlateDecode /CCF] /DecodeParms [null << /K -1 /Columns 4 >>] >>",
        zlib_compress("\x26\xAA"), {4, 2}, 1, {}},
       "Im0_1.bmp",
       "\xFF\0\0\0\x7F\0\0\0"s},
      {"fax data under Decode [1 0]",
       {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 >> /Decode [1 0] >>",
        "\x26\xAA", {4, 2}, 1, {"DeviceGray"}},
       "Im0_1.bmp",
       "\0\0\0\0\x80\0\0\0"s},
      {"fax data that decodes no row is written as stored",
       {kFax4, "\0\0"s, {4, 2}, 1, {}},
       "Im0_1.bin",
       "\0\0"s},
      {"fax data of an image without a size", {kFax4, "\x26\xAA", {}, 1, {}}, "Im0_1.bin",
       "\x26\xAA"},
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

// Pixel rows of the bitmap written for `image` (after the header and palette), or the file's
// name when it is no bitmap, or the error.
std::string bitmap_rows(const Image& image, const PDFStream& stream) {
  TempDir dir;
  ImageWriter writer = writer_in(dir);
  const std::string file = export_one(writer, image, stream);
  if (!file.ends_with(".bmp")) return file;
  const std::string content = dir.read(file);
  const std::size_t offset = std::uint8_t(content[10]) | std::uint8_t(content[11]) << 8;
  return content.substr(offset);
}

std::string bitmap_rows(const Image& image) {
  return bitmap_rows(image, stream_of(image.dict, image.raw));
}

// [/ICCBased profile], the profile giving `n` components.
PDFObject icc_space(std::int64_t n) {
  PDFDict profile;
  profile.emplace("N", PDFObject::integer(n));
  return PDFObject::array(
      {PDFObject::name("ICCBased"), PDFObject::stream(PDFStream(profile, Bytes{}))});
}

// Indexed images are written with their palette: gray bases as 8-bit bitmaps, RGB and CMYK
// bases as 24-bit ones (blue, green, red in the file). Rows go bottom-up, padded to 4 bytes.
TEST(ImageExport, IndexedImagesShowTheirColours) {
  struct Case {
    const char* what;
    Image image;
    std::string rows;
  };
  const std::vector<std::string_view> indexed_rgb{"Indexed", "DeviceRGB"};
  const std::vector<std::string_view> indexed_gray{"Indexed", "DeviceGray"};
  const Case cases[] = {
      {"8 bits over RGB",
       {"<< /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] >>", "\x00\x01\x01\x00"s,
        {2, 2}, 8, indexed_rgb},
       hex("00FF00 0000FF 0000  0000FF 00FF00 0000")},
      {"1 bit over gray",
       {"<< /ColorSpace [/Indexed /DeviceGray 1 <40C0>] >>", "\xA0", {4, 1}, 1, indexed_gray},
       hex("C0 40 C0 40")},
      {"2 bits over CMYK: white, cyan, yellow, black",
       {"<< /ColorSpace [/Indexed /DeviceCMYK 3 <00000000 FF000000 0000FF00 000000FF>] >>",
        "\x1B", {4, 1}, 2, {"Indexed", "DeviceCMYK"}},
       hex("FFFFFF FFFF00 00FFFF 000000")},
      {"CMYK entries by the plain formula",
       {"<< /ColorSpace [/Indexed /DeviceCMYK 0 <80408020>] >>", "\0"s, {1, 1}, 8,
        {"Indexed", "DeviceCMYK"}},
       // (255 - c)(255 - k) / 255 for each of C, M, Y against K = 0x20, rounded.
       hex("6F A7 6F 00")},
      {"4 bits, abbreviated names inline; an index past hival takes entry hival",
       {"<< /CS [/I /G 2 <10 20 30>] >>", "\x1F", {2, 1}, 4, {"I", "G"}},
       hex("20 30 00 00")},
      {"a short lookup reads its missing bytes as 0",
       {"<< /ColorSpace [/Indexed /DeviceRGB 1 <FF>] >>", "\x00\x01"s, {2, 1}, 8, indexed_rgb},
       hex("0000FF 000000 0000")},
      {"CalGray base",
       {"<< /ColorSpace [/Indexed [/CalGray << /WhitePoint [1 1 1] >>] 1 <40C0>] >>", "\xA0",
        {4, 1}, 1, {"Indexed"}},
       hex("C0 40 C0 40")},
      {"CalRGB base",
       {"<< /ColorSpace [/Indexed [/CalRGB << /WhitePoint [1 1 1] >>] 0 <010203>] >>", "\0"s,
        {1, 1}, 8, indexed_rgb},
       hex("030201 00")},
      {"Decode [hival 0] reverses the indices",
       {"<< /ColorSpace [/Indexed /DeviceGray 3 <10 20 30 40>] /Decode [3 0] >>", "\x1B", {4, 1},
        2, indexed_gray},
       hex("40 30 20 10")},
      // Decode spreads the samples' whole range over its two ends.
      {"Decode [0 1] on 8 bits: entries 0 and 1, split at the middle",
       {"<< /ColorSpace [/Indexed /DeviceGray 1 <10 20>] /Decode [0 1] >>", "\x7F\x80\xFF",
        {3, 1}, 8, indexed_gray},
       hex("10 20 20 00")},
      {"Decode [1 0] on one bit",
       {"<< /ColorSpace [/Indexed /DeviceGray 1 <00FF>] /Decode [1 0] >>", "\xA0", {4, 1}, 1,
        indexed_gray},
       hex("00 FF 00 FF")},
      {"rows the data does not reach show entry 0",
       {"<< /ColorSpace [/Indexed /DeviceGray 1 <77 88>] >>", "\x01", {1, 2}, 8, indexed_gray},
       hex("77 000000 88 000000")},
      // Without a palette it can use: as before.
      {"Lab base, 8 bits: the indices as grays",
       {"<< /ColorSpace [/Indexed [/Lab << >>] 1 <000000 FFFFFF>] >>", "\x01", {1, 1}, 8,
        {"Indexed"}},
       hex("01 000000")},
      {"Lab base, 2 bits", 
       {"<< /ColorSpace [/Indexed [/Lab << >>] 1 <000000 FFFFFF>] >>", "\x40", {1, 1}, 2,
        {"Indexed"}},
       "Im0_1.bin"},
      {"a lookup that is no string",
       {"<< /ColorSpace [/Indexed /DeviceRGB 1 7 0 R] >>", "\x01", {1, 1}, 8, indexed_rgb},
       hex("01 000000")},
      {"a colour space named from the page's resources",
       {"<< /CS /CS0 >>", "\x01", {1, 1}, 8, {"CS0"}},
       "Im0_1.bin"},
      // Two-bit rows hold whole bytes: 3 pixels in one byte a row.
      {"2 bits: the expected size is whole bytes a row",
       {"<< /Filter /FlateDecode /ColorSpace [/Indexed /DeviceGray 3 <00 55 AA FF>] >>",
        zlib_compress("\x1B\x1B\x1B"), {3, 2}, 2, indexed_gray},
       "<decode error: decoded data exceeds expected size (3 > 2)>"},
  };
  for (const Case& c : cases) EXPECT_EQ(bitmap_rows(c.image), c.rows) << c.what;

  // The lookup as a stream, compressed, and an ICC-based base whose profile gives three
  // components; a profile of another count is no base to use.
  const auto with_space = [](PDFObject base, PDFObject lookup) {
    PDFDict attrs;
    attrs.emplace("ColorSpace",
                  PDFObject::array({PDFObject::name("Indexed"), std::move(base),
                                    PDFObject::integer(1), std::move(lookup)}));
    return PDFStream(std::move(attrs), Bytes{0x01});
  };
  const auto icc = icc_space;
  const PDFObject lookup = PDFObject::stream(stream_of(kFlate, zlib_compress("abcdef")));
  const Image one{"", "", {1, 1}, 8, indexed_rgb};
  EXPECT_EQ(bitmap_rows(one, with_space(icc(3), lookup)), "fed\0"s);
  // A lookup stream without a filter is read as it is stored.
  const PDFObject stored = PDFObject::stream(stream_of("<< >>", "abcdef"));
  EXPECT_EQ(bitmap_rows(one, with_space(PDFObject::name("DeviceRGB"), stored)), "fed\0"s);
  EXPECT_EQ(bitmap_rows(one, with_space(icc(4), stored)), "\xFF\x99\x9A\0"s);
  EXPECT_EQ(bitmap_rows(one, with_space(PDFObject::name("DeviceGray"), lookup)),
            "b\0\0\0"s);
  EXPECT_EQ(bitmap_rows(one, with_space(icc(1), lookup)), "b\0\0\0"s);
  EXPECT_EQ(bitmap_rows(one, with_space(icc(2), lookup)), "\x01\0\0\0"s);
  // Four components: entry 1 is C 0x65 (e), M 0x66 (f) and Y, K 0 (missing bytes).
  EXPECT_EQ(bitmap_rows(one, with_space(icc(4), lookup)), "\xFF\x99\x9A\0"s);
  const PDFObject cmyk_lookup = PDFObject::string(Bytes{0, 0, 0, 0, 0x80, 0x40, 0x80, 0x20});
  EXPECT_EQ(bitmap_rows(one, with_space(icc(4), cmyk_lookup)), hex("6F A7 6F 00"));
  const PDFObject broken = PDFObject::stream(stream_of(kFlate, "junk"));
  EXPECT_EQ(bitmap_rows(one, with_space(icc(3), broken)), "\x01\0\0\0"s);
}

// A 1-bit gray image, image mask or indexed image whose Decode array is [1 0] shows its samples
// the other way round; other 1-bit images, and other Decode arrays, are written as they are.
TEST(ImageExport, OneBitImagesUnderDecode) {
  struct Case {
    const char* what;
    Image image;
    std::string rows;
  };
  const std::string as_stored = "\x0F\0\0\0\xF0\0\0\0"s;
  const std::string reversed = "\xF0\0\0\0\x0F\0\0\0"s;
  const Case cases[] = {
      {"gray", {"<< /Decode [1 0] >>", "\xF0\x0F", {4, 2}, 1, {"DeviceGray"}}, reversed},
      {"gray, reals", {"<< /Decode [1.0 0.0] >>", "\xF0\x0F", {4, 2}, 1, {"G"}}, reversed},
      {"CalGray", {"<< /Decode [1 0] >>", "\xF0\x0F", {4, 2}, 1, {"CalGray"}}, reversed},
      {"image mask", {"<< /ImageMask true /Decode [1 0] >>", "\xF0\x0F", {4, 2}, 1, {}},
       reversed},
      {"inline image mask", {"<< /IM true /D [1 0] >>", "\xF0\x0F", {4, 2}, 1, {}}, reversed},
      {"indexed without a palette", {"<< /Decode [1 0] >>", "\xF0\x0F", {4, 2}, 1, {"Indexed"}},
       reversed},
      {"image mask, no Decode", {"<< /ImageMask true >>", "\xF0\x0F", {4, 2}, 1, {}},
       as_stored},
      {"gray, Decode [0 1]", {"<< /Decode [0 1] >>", "\xF0\x0F", {4, 2}, 1, {"DeviceGray"}},
       as_stored},
      {"RGB", {"<< /Decode [1 0 1 0 1 0] >>", "\xF0\x0F", {4, 2}, 1, {"DeviceRGB"}},
       as_stored},
      {"Separation", {"<< /Decode [1 0] >>", "\xF0\x0F", {4, 2}, 1, {"Separation"}},
       as_stored},
  };
  for (const Case& c : cases) EXPECT_EQ(bitmap_rows(c.image), c.rows) << c.what;

  // An ICC-based colour space of one component is gray; of three it is not.
  const auto icc_image = [](std::int64_t n) {
    PDFStream stream = stream_of("<< /Decode [1 0] >>", "\xF0\x0F");
    stream.attrs.emplace("ColorSpace", icc_space(n));
    return stream;
  };
  const Image icc{"", "", {4, 2}, 1, {"ICCBased"}};
  EXPECT_EQ(bitmap_rows(icc, icc_image(1)), reversed);
  EXPECT_EQ(bitmap_rows(icc, icc_image(3)), as_stored);
}

// Rows wider than the piece a bitmap row is made in come out as when made whole: for each bits
// per index and each base, widths around one and two pieces, the data ending inside a piece of
// the last row. Checked against a plain expansion, pixel by pixel.
TEST(ImageExport, WideRowsThroughAPalette) {
  struct Base {
    const char* space;
    int components;
  };
  const Base bases[] = {{"/DeviceGray", 1}, {"/DeviceRGB", 3}, {"/DeviceCMYK", 4}};
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::uint8_t(seed >> 16);
  };
  for (const Base& base : bases) {
    const std::int32_t channels = base.components == 1 ? 1 : 3;
    const std::int32_t piece = std::int32_t(kBmpRowPieceBytes) / channels;  // pixels
    for (const std::int32_t bits : {1, 2, 4, 8}) {
      const int hival = (1 << bits) - 1;
      std::string lookup;
      for (int i = 0; i < (hival + 1) * base.components; ++i) lookup.push_back(char(next()));
      std::string lookup_hex;
      for (const char c : lookup) {
        lookup_hex += "0123456789ABCDEF"[std::uint8_t(c) >> 4];
        lookup_hex += "0123456789ABCDEF"[std::uint8_t(c) & 15];
      }
      for (const std::int32_t width : {piece - 1, piece, piece + 1, 2 * piece + 3}) {
        const std::int32_t height = 2;
        const std::size_t packed_row = (std::size_t(width) * bits + 7) / 8;
        std::string data;
        // All of the first row, and the second up to a little past its first piece.
        const std::size_t stored =
            packed_row + std::min(packed_row, std::size_t(piece) * bits / 8 + 5);
        for (std::size_t i = 0; i < stored; ++i) data.push_back(char(next()));
        const Image image{"<< /ColorSpace [/Indexed "s + base.space + " " +
                              std::to_string(hival) + " <" + lookup_hex + ">] >>",
                          data,
                          {width, height},
                          bits,
                          {"Indexed", std::string_view(base.space).substr(1)}};

        std::string expected;
        const std::size_t line = (std::size_t(width) * channels + 3) / 4 * 4;
        for (std::int32_t y = height - 1; y >= 0; --y) {
          std::string row;
          for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * bits;
            const std::size_t at = y * packed_row + bit / 8;
            const unsigned byte = at < data.size() ? std::uint8_t(data[at]) : 0;
            const unsigned index = byte >> (8 - bits - bit % 8) & hival;
            const auto ink = [&](int c) {
              return std::uint8_t(lookup[std::size_t(index) * base.components + c]);
            };
            if (base.components == 1) {
              row.push_back(char(ink(0)));
            } else if (base.components == 3) {
              row += {char(ink(2)), char(ink(1)), char(ink(0))};
            } else {
              const auto level = [&](int c) {
                return char(((255 - ink(c)) * (255 - ink(3)) + 127) / 255);
              };
              row += {level(2), level(1), level(0)};
            }
          }
          row.resize(line, '\0');
          expected += row;
        }
        const std::string what = std::string(base.space) + ", " + std::to_string(bits) +
                                 " bits, " + std::to_string(width) + " wide";
        ASSERT_TRUE(bitmap_rows(image) == expected) << what;
      }
    }
  }

  // One-bit gray rows under Decode [1 0] are made in pieces too.
  const std::int32_t width = std::int32_t(kBmpRowPieceBytes) * 8 + 9;
  const std::size_t packed_row = (std::size_t(width) + 7) / 8;
  std::string data;
  while (data.size() < packed_row + kBmpRowPieceBytes + 1) data.push_back(char(next()));
  std::string expected;
  const std::size_t line = (packed_row + 3) / 4 * 4;
  for (const std::size_t y : {1, 0}) {
    std::string row;
    for (std::size_t i = 0; i < packed_row; ++i) {
      const std::size_t at = y * packed_row + i;
      row.push_back(char(~(at < data.size() ? std::uint8_t(data[at]) : 0)));
    }
    row.resize(line, '\0');
    expected += row;
  }
  EXPECT_TRUE(bitmap_rows(Image{"<< /Decode [1 0] >>", data, {width, 2}, 1, {"DeviceGray"}}) ==
              expected);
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
  EXPECT_EQ(export_one(writer, jpeg),
            "<io error: Is a directory: '" + (dir.path() / "Im0_6.jpg").string() + "'>");
  EXPECT_EQ(export_one(writer, jpeg), "Im0_7.jpg");
  EXPECT_EQ(writer.seq(), 7u);
  EXPECT_EQ(dir.read("Im_1___1.jpg"), "jpeg");

  // A second writer over the same directory starts again and replaces the files.
  ImageWriter again = writer_in(dir);
  EXPECT_EQ(export_one(again, Image{"<< /Filter /DCTDecode >>", "new", {}, 8, {}, "Im 1/\xC3\xA9"}),
            "Im_1___1.jpg");
  EXPECT_EQ(dir.read("Im_1___1.jpg"), "new");
}

// Segment headers: number, flags (type), retention byte, page, data length; then the data.
const std::string kGlobalsSegment = hex("00 00 00 00 00 00 00 00 00 00 02 AA BB");
const std::string kPageSegment = hex("00 00 00 01 30 00 01 00 00 00 01 CC");
const std::string kFileHeader = hex("97 4A 42 32 0D 0A 1A 0A 01 00 00 00 01");
const std::string kEnd = hex("00 00 00 02 31 00 01 00 00 00 00 00 00 00 03 33 00 00 00 00 00 00");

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

  // An export that fails counts what its decoding made (here 13 bytes, one past the 12 of a
  // 2 x 2 RGB image), so that data decoded for no file is not decoded for ever.
  TempDir third;
  Result<ImageWriter> failing = ImageWriter::create(third.path(), 13 + 1085);
  ASSERT_TRUE(failing);
  const Image too_long{kFlate, zlib_compress("abcdefghijklm")};
  EXPECT_EQ(export_one(*failing, too_long),
            "<decode error: decoded data exceeds expected size (13 > 12)>");
  EXPECT_EQ(failing->bytes_written(), 13u);
  EXPECT_EQ(export_one(*failing, gray),
            "<invalid argument: image export budget of 1098 bytes used up>");
  EXPECT_TRUE(third.names().empty());
}

// JPEG, JPEG 2000 and JBIG2 data says nothing of its length in pixels: a small picture's coded
// data can be longer than its pixels, and the filters in front of it decode it whole.
TEST(ImageExport, CodedImagesBehindOtherFilters) {
  // 8 x 8 RGB pixels are 192 bytes; 8 x 8 one-bit pixels 8.
  const std::string jpeg = "\xFF\xD8" + std::string(630, 'j') + "\xFF\xD9";
  const std::string jbig2 = kPageSegment + kPageSegment;
  struct Kind {
    const char* filter;
    std::string coded;
    ImageSize size;
    std::int32_t bits;
    const char* file;
    std::string content;
  };
  const Kind kinds[] = {
      {"/DCTDecode", jpeg, {8, 8}, 8, "Im0_1.jpg", jpeg},
      {"/JPXDecode", jpeg, {8, 8}, 8, "Im0_1.jp2", jpeg},
      {"/JBIG2Decode", jbig2, {8, 8}, 1, "Im0_1.jb2", kFileHeader + jbig2 + kEnd},
  };
  struct Front {
    const char* filter;
    std::string (*encode)(std::string_view);
  };
  const Front fronts[] = {
      {"/FlateDecode", [](std::string_view d) { return zlib_compress(std::string(d)); }},
      {"/ASCIIHexDecode", [](std::string_view d) { return testing::asciihex_encode(d); }},
      {"/ASCII85Decode", [](std::string_view d) { return testing::ascii85_encode(d); }},
  };
  for (const Kind& kind : kinds) {
    for (const Front& front : fronts) {
      TempDir dir;
      ImageWriter writer = writer_in(dir);
      const std::string what = std::string(front.filter) + " " + kind.filter;
      const Image image{"<< /Filter [" + std::string(front.filter) + " " + kind.filter + "] >>",
                        front.encode(kind.coded), kind.size, kind.bits, {"DeviceRGB"}};
      ASSERT_EQ(export_one(writer, image), kind.file) << what;
      EXPECT_EQ(dir.read(kind.file), kind.content) << what;
      EXPECT_EQ(writer.bytes_written(), kind.content.size()) << what;
    }
  }
}

// Group 4 codes of a dithered or halftone picture can be longer than its packed pixels: behind
// Flate the codes decode whole, and the picture is the one written without Flate.
TEST(ImageExport, BusyFaxPicturesBehindFlate) {
  std::mt19937 rng(1000);
  std::vector<std::vector<bool>> pixels(1000, std::vector<bool>(1000));
  for (auto& row : pixels) {
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = (rng() & 1) != 0;
  }
  const std::string codes = testing::g4_encode(pixels, 1000).data;
  // Longer than twice the 125,000 packed bytes and the 4 KiB more that once bounded the Flate.
  ASSERT_GT(codes.size(), 2 * 125'000u + 4096);
  const std::string params = "<< /K -1 /Columns 1000 >>";
  TempDir dir;
  ImageWriter writer = writer_in(dir);
  const Image plain{"<< /Filter /CCITTFaxDecode /DecodeParms " + params + " >>", codes,
                    {1000, 1000}, 1, {"DeviceGray"}};
  const Image flate{"<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms [null " + params +
                        "] >>",
                    zlib_compress(codes), {1000, 1000}, 1, {"DeviceGray"}};
  ASSERT_EQ(export_one(writer, plain), "Im0_1.bmp");
  ASSERT_EQ(export_one(writer, flate), "Im0_2.bmp");
  const std::string bitmap = dir.read("Im0_1.bmp");
  EXPECT_EQ(dir.read("Im0_2.bmp"), bitmap);
  // The pixels are the picture's: row 0 (the last row of the file) starts with its first bits.
  const std::size_t last_row = 62 + 999 * 128;
  for (std::size_t x = 0; x < 16; ++x) {
    const bool white = (std::uint8_t(bitmap[last_row + x / 8]) >> (7 - x % 8) & 1) != 0;
    EXPECT_EQ(white, !pixels[0][x]) << x;
  }
}

// A zlib stream that inflates to `plain` and then breaks off into a block of a type that does
// not exist (the bits 1 11 after a full flush), so that inflating it fails after making `plain`.
std::string zlib_then_broken(std::string_view plain) {
  z_stream z{};
  deflateInit(&z, 6);
  std::string out(deflateBound(&z, plain.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out + "\xFF\xFF";
}

// Every export pays for the larger of what it writes and what its decoding made beyond that:
// every stage of every chain (those that fail too), the JBIG2 globals, the data in front of a fax
// and its rows; and no decoding goes past what the budget has left, after which the budget is
// spent.
TEST(ImageExport, AllDecodingIsPaidFor) {
  const std::string jpeg = "\xFF\xD8 jpeg \xFF\xD9";
  const std::string mib(1 << 20, 'x');
  // Globals and a fax image given in the parameters of a filter.
  const auto jbig2 = [](const std::string& globals_filter, const std::string& globals) {
    PDFStream stream = stream_of("<< /Filter /JBIG2Decode >>", kPageSegment);
    PDFDict params;
    params.emplace("JBIG2Globals",
                   PDFObject::stream(stream_of("<< /Filter " + globals_filter + " >>", globals)));
    stream.attrs.emplace("DecodeParms", PDFObject::dict(std::move(params)));
    return stream;
  };
  const std::string fax_dict =
      "<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms [null << /K -1 /Columns 16384 >>] "
      ">>";
  // 2 x 2 gray pixels: 4 bytes, so every simple stage stops at 5.
  const std::string five = "abcde and more";
  const std::string spent = "invalid argument: image export budget of 1048576 bytes used up";
  struct Case {
    const char* what;
    PDFStream stream;
    ImageSize size;
    std::uint64_t budget;
    std::string result;    // the file, or the error's message
    std::uint64_t charged;  // what the budget has counted after it
  };
  const Case cases[] = {
      {"a failing LZW stage", stream_of("<< /Filter /LZWDecode >>", testing::lzw_encode(five)),
       {2, 2}, kDefault, "decode error: decoded data exceeds expected size (5 > 4)", 5},
      {"a failing ASCII85 stage",
       stream_of("<< /Filter /ASCII85Decode >>", testing::ascii85_encode(five)), {2, 2},
       kDefault, "decode error: decoded data exceeds expected size (5 > 4)", 5},
      {"a failing ASCIIHex stage",
       stream_of("<< /Filter /ASCIIHexDecode >>", testing::asciihex_encode(five)), {2, 2},
       kDefault, "decode error: decoded data exceeds expected size (5 > 4)", 5},
      {"a failing RunLength stage",
       stream_of("<< /Filter /RunLengthDecode >>", testing::runlength_encode(five)), {2, 2},
       kDefault, "decode error: decoded data exceeds expected size (5 > 4)", 5},
      // Two rows of a type that does not exist: the Flate output, which the predictor reads.
      {"a failing predictor",
       stream_of("<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2 >> >>",
                 zlib_compress("\x05" "ab" "\x05" "cd")),
       {2, 2}, kDefault, "decode error: invalid PNG predictor", 6},
      {"a stage failing after a large one",
       stream_of("<< /Filter [/FlateDecode /FlateDecode /DCTDecode] >>", zlib_compress(mib)),
       {8, 8}, kDefault, "decode error: FlateDecode error: incorrect header check", 1 << 20},
      {"a Flate stage failing after it made much",
       stream_of("<< /Filter [/FlateDecode /DCTDecode] >>", zlib_then_broken(mib)), {8, 8},
       kDefault, "decode error: FlateDecode error: invalid block type", 1 << 20},
      // The image's own segment, 12 bytes without a filter, is read as it is stored.
      {"globals that fail after a large stage",
       jbig2("[/FlateDecode /FlateDecode]", zlib_compress(mib)), {8, 1}, kDefault,
       "decode error: FlateDecode error: incorrect header check", (1 << 20) + 12},
      {"globals that inflate past the budget",
       jbig2("/FlateDecode", zlib_compress(mib + mib)), {8, 1}, 1 << 20, spent, 0},
      {"the filters in front of a fax",
       stream_of(fax_dict, zlib_then_broken(mib)), {16384, 16384}, kDefault,
       "decode error: FlateDecode error: invalid block type", 1 << 20},
      {"a bomb in front of a fax", stream_of(fax_dict, zlib_compress(mib + mib)),
       {16384, 16384}, 1 << 20, spent, 0},
      {"a success that makes far more than it writes",
       stream_of("<< /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode] >>",
                 zlib_compress(mib + testing::asciihex_encode(jpeg))),
       {8, 8}, kDefault, "Im0_1.jpg", (1 << 20) + 2 * jpeg.size() + 1},
      // 16 rows of one byte, whose codes (8 bytes) 2,000 bytes of padding follow: the bitmap
      // (62 + 16 * 4 bytes) stands for as much of the Flate output and the rows.
      {"a fax image behind Flate",
       stream_of("<< /Filter [/FlateDecode /CCITTFaxDecode] /DecodeParms [null << /K -1 "
                 "/Columns 4 >>] >>",
                 zlib_compress(testing::pack_bits("001 00110101 010 1" + std::string(45, '1')) +
                               std::string(2000, '\0'))),
       {4, 16}, kDefault, "Im0_1.bmp", 8 + 2000 + 16 - (62 + 16 * 4)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path(), c.budget);
    ASSERT_TRUE(writer);
    Result<std::string> out =
        writer->export_image("Im0", c.stream, c.size, 8, std::vector<std::string_view>{"G"});
    EXPECT_EQ(out ? *out : out.error().message(), c.result) << c.what;
    EXPECT_EQ(writer->bytes_written(), c.charged) << c.what;
    if (c.result == spent) {
      // Spent: nothing more is decoded, not even a small image.
      EXPECT_FALSE(writer->export_image("Im1", stream_of("<< >>", "wxyz"), {2, 2}, 8,
                                        std::vector<std::string_view>{"G"}))
          << c.what;
    }
  }
}

// A writer that outlives many documents counts and remembers each apart; a document known by an
// address that an earlier, finished document had is a new one.
TEST(ImageExport, BudgetsPerDocument) {
  DocumentExports budgets(100);
  // Documents are known by their address alone: stand-ins at chosen addresses, owned by an int
  // and never read.
  alignas(std::max_align_t) static char storage[300];
  const auto document_at = [](std::size_t place, int owner) {
    return std::shared_ptr<const PDFDocument>(std::make_shared<int>(owner),
                                              reinterpret_cast<const PDFDocument*>(&storage[place]));
  };
  const auto second = document_at(1, 2);
  {
    const auto first = document_at(0, 1);
    ASSERT_TRUE(budgets.for_document(first).budget.take(80));
    EXPECT_FALSE(budgets.for_document(first).budget.take(30));
    EXPECT_TRUE(budgets.for_document(second).budget.take(100));  // a budget of its own
    EXPECT_FALSE(budgets.for_document(second).budget.take(1));
    EXPECT_TRUE(budgets.for_document(nullptr).budget.take(60));  // and one for no document
    EXPECT_FALSE(budgets.for_document(nullptr).budget.take(60));
    // Streams that come from no document are not remembered: they may come from anywhere.
    EXPECT_EQ(budgets.for_document(nullptr).memo.capacity(), 0u);
    EXPECT_EQ(budgets.for_document(first).memo.capacity(), limits::kImageExportMemoEntries);
    const std::shared_ptr<const PDFDocument> same = first;
    EXPECT_TRUE(budgets.for_document(same).budget.spent());
  }
  // A new document where the first one was, once that is gone, starts afresh.
  const auto reborn = document_at(0, 3);
  EXPECT_FALSE(budgets.for_document(reborn).budget.spent());
  EXPECT_TRUE(budgets.for_document(reborn).budget.take(100));
  EXPECT_TRUE(budgets.for_document(second).budget.spent());

  // Documents that are gone do not pile up.
  for (std::size_t i = 2; i < 300; ++i) (void)budgets.for_document(document_at(i, int(i)));
  EXPECT_LE(budgets.size(), 64u);
  EXPECT_TRUE(budgets.for_document(second).budget.spent());

  budgets.reset(10);
  EXPECT_FALSE(budgets.for_document(second).budget.spent());
  EXPECT_FALSE(budgets.for_document(second).budget.take(11));
  EXPECT_TRUE(budgets.for_document(nullptr).budget.take(10));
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
