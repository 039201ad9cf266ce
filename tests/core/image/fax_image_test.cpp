// Group 4 fax images decoded for export: rows cut or padded to the image's width, missing rows
// white, BlackIs1, byte-aligned rows, and what is left undecoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/ccitt_parser.hpp"
#include "core/image/fax_image.hpp"
#include "core/image/image_writer.hpp"
#include "core/limits.hpp"
#include "image_support.hpp"
#include "support/codec_encoders.hpp"
#include "support/g4_codes.hpp"

namespace veltrin {
namespace {

// Coded bits written as "0" and "1" (anything else is for reading only), zero-padded to bytes.
Bytes bits(std::string_view code) {
  Bytes out;
  int n = 0;
  for (const char c : code) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= std::uint8_t(0x80u >> (n % 8));
    ++n;
  }
  return out;
}

// Codes: horizontal mode 001, white runs 0 = 00110101, 3 = 1000, 4 = 1011; black runs 1 = 010,
// 8 = 000101; vertical 0 = 1.
// Row 0111 (black, then white): horizontal white 0 black 1, then vertical 0 to the line's end.
const std::string kRow0111 = "001 00110101 010  1";
// The same row again, coded against the one above: three vertical 0.
const std::string kSameRow = "1 1 1";

// The bitmap export writes: the rows the decode made, then white rows to the height. Only the
// rows decoded are made, however tall the image.
std::optional<Bytes> picture(ByteView coded, const FaxParams& params, std::uint32_t width,
                             std::uint32_t height, FaxDecodeWork* work = nullptr) {
  FaxDecodeWork done;
  const std::optional<FaxRows> out = decode_fax_image(coded, params, width, height, &done);
  if (work != nullptr) *work = done;
  if (!out) return std::nullopt;
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  const std::uint64_t wanted = params.rows.value_or(0) >= 1
                                   ? std::min<std::uint64_t>(*params.rows, height)
                                   : height;
  EXPECT_EQ(out->rows.size(), std::min(done.rows_completed, wanted) * row_bytes);
  Bytes whole = out->rows;
  whole.resize(row_bytes * height, out->white);
  return whole;
}

FaxParams group4(std::int64_t columns) {
  FaxParams p;
  p.k = -1;
  p.columns = columns;
  return p;
}

TEST(FaxImage, RowsFitTheImage) {
  struct Case {
    const char* what;
    std::string code;
    FaxParams params;
    std::uint32_t width, height;
    std::vector<std::uint8_t> rows;  // packed, white a 1 bit
    std::uint64_t decoded;           // rows the decoder completed: never past the bitmap
  };
  const auto with_rows = [](std::int64_t rows) {
    FaxParams p = group4(4);
    p.rows = rows;
    return p;
  };
  FaxParams black_is_1 = group4(4);
  black_is_1.black_is_1 = true;
  const std::string three_rows = kRow0111 + kSameRow + kSameRow;
  const Case cases[] = {
      {"two rows", kRow0111 + kSameRow, group4(4), 4, 2, {0x7F, 0x7F}, 2},
      {"a narrower image pads with white", kRow0111 + kSameRow, group4(4), 12, 2,
       {0x7F, 0xFF, 0x7F, 0xFF}, 2},
      // White 4 then black 8: the black half lies past the image's width.
      {"a wider coding is cut", "001 1011 000101", group4(12), 4, 1, {0xFF}, 1},
      {"rows the data does not reach are white", kRow0111, group4(4), 4, 3, {0x7F, 0xFF, 0xFF},
       1},
      {"Rows stops the decoding", three_rows, with_rows(1), 4, 2, {0x7F, 0xFF}, 1},
      {"Rows past the height stops at the height", three_rows, with_rows(5), 4, 2, {0x7F, 0x7F},
       2},
      {"Rows 0 counts as absent", three_rows, with_rows(0), 4, 2, {0x7F, 0x7F}, 2},
      {"rows past the height are dropped", kRow0111 + kSameRow, group4(4), 4, 1, {0x7F}, 1},
      {"BlackIs1 turns the samples round", kRow0111, black_is_1, 4, 2, {0x80, 0x00}, 1},
      {"an end-of-block code ends the data", kRow0111 + "000000000001 000000000001" + kSameRow,
       group4(4), 4, 2, {0x7F, 0xFF}, 1},
  };
  for (const Case& c : cases) {
    FaxDecodeWork work;
    const std::optional<Bytes> out =
        picture(bits(c.code), c.params, c.width, c.height, &work);
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(*out, Bytes(c.rows.begin(), c.rows.end())) << c.what;
    EXPECT_EQ(work.rows_completed, c.decoded) << c.what;
  }
}

TEST(FaxImage, ByteAlignedRows) {
  // Each coded row starts a byte: 15 bits and one of padding, then 3 bits and five of padding,
  // twice; read without the alignment the padding is taken for codes.
  const Bytes data =
      bits(kRow0111 + "0" + kSameRow + "00000" + kSameRow + "00000");
  ASSERT_EQ(data.size(), 4u);
  FaxParams aligned = group4(4);
  aligned.encoded_byte_align = true;
  const std::optional<Bytes> out = picture(data, aligned, 4, 3);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (Bytes{0x7F, 0x7F, 0x7F}));
  // Read without it the padding codes rows of their own.
  const std::optional<Bytes> unaligned = picture(data, group4(4), 4, 3);
  ASSERT_TRUE(unaligned);
  EXPECT_NE(*unaligned, *out);
}

// The work of a decode grows with the coded bytes read, the rows completed and their changing
// elements (and the bytes written), never with the coded width: rows coded far wider than the
// image decode whole, and the decoder stops once the image's rows are done.
TEST(FaxImage, WorkFollowsTheCodesAndThePixels) {
  struct Case {
    const char* what;
    std::int64_t columns;
    std::uint32_t width, height;
  };
  const std::int64_t widest = std::int64_t(limits::kMaxFaxLineWidth);
  const Case cases[] = {
      {"the coded width of the image", 1728, 1728, 100},
      {"a coded width a little past the image's", 1728, 1700, 100},
      {"five coded pixels for each pixel written", 80, 16, 20000},
      {"sixteen times the image's width", widest, 1 << 16, 64},
      {"a one-pixel column under the widest coding", widest, 1, 2048},
  };
  for (const Case& c : cases) {
    // Each row black at its first pixel, white after: two changes a row.
    std::string code = kRow0111;
    for (std::uint32_t y = 1; y < c.height; ++y) code += kSameRow;
    const Bytes data = bits(code);
    FaxDecodeWork work;
    const std::optional<Bytes> out = picture(data, group4(c.columns), c.width,
                                                      c.height, &work);
    ASSERT_TRUE(out) << c.what;
    const std::size_t row_bytes = (c.width + 7) / 8;
    ASSERT_EQ(out->size(), row_bytes * c.height) << c.what;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      ASSERT_EQ((*out)[y * row_bytes], 0x7F) << c.what << ", row " << y;
    }
    EXPECT_EQ(work.bytes_fed, data.size()) << c.what;
    EXPECT_EQ(work.rows_completed, c.height) << c.what;
    EXPECT_EQ(work.changes, 2u * c.height) << c.what;
  }

  // One row a coded bit, a million pixels wide, all white. For a one-pixel image the first bit
  // does; 2,048 rows take 256 bytes of 300.
  FaxDecodeWork work;
  const std::optional<Bytes> pixel = picture(Bytes(4096, 0xFF), group4(widest), 1, 1,
                                                      &work);
  ASSERT_TRUE(pixel);
  EXPECT_EQ(*pixel, Bytes{0xFF});
  EXPECT_EQ(work.bytes_fed, 1u);
  EXPECT_EQ(work.rows_completed, 1u);
  EXPECT_EQ(work.changes, 0u);
  const std::optional<Bytes> wide = picture(Bytes(300, 0xFF), group4(widest),
                                                     std::uint32_t(widest), 2048, &work);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(std::all_of(wide->begin(), wide->end(), [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(work.bytes_fed, 256u);
  EXPECT_EQ(work.rows_completed, 2048u);
  EXPECT_EQ(work.changes, 0u);
}

// The lines a parser that keeps a value per pixel completes for the same data (at most
// `most`, each cut to `pixels`): the decoding export replaced.
std::vector<CCITTLine> parser_lines(ByteView coded, const FaxParams& params, std::size_t most,
                                    std::size_t pixels) {
  CCITTG4Parser parser(std::size_t(params.columns), params.encoded_byte_align);
  std::vector<CCITTLine> lines;
  for (std::size_t i = 0; i < coded.size() && lines.size() < most; ++i) {
    parser.feedbytes(coded.subspan(i, 1));
    for (CompletedLine& line : parser.take_completed_lines()) {
      line.bits.resize(std::min(line.bits.size(), pixels));
      lines.push_back(std::move(line.bits));
    }
  }
  return lines;
}

// Those lines as export writes them: cut or padded to the image, Rows and the height kept.
Bytes packed_rows(const std::vector<CCITTLine>& lines, const FaxParams& params,
                  std::uint32_t width, std::uint32_t height) {
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  Bytes out(row_bytes * height, params.black_is_1 ? 0x00 : 0xFF);
  const std::uint64_t wanted =
      params.rows && *params.rows >= 1 ? std::min<std::uint64_t>(*params.rows, height) : height;
  for (std::size_t y = 0; y < std::min<std::uint64_t>(wanted, lines.size()); ++y) {
    for (std::size_t x = 0; x < std::min<std::size_t>(width, lines[y].size()); ++x) {
      const bool set = (lines[y][x] == 0) == params.black_is_1;
      const auto mask = std::uint8_t(0x80u >> (x % 8));
      std::uint8_t& b = out[y * row_bytes + x / 8];
      b = set ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
    }
  }
  return out;
}

// Random and hostile data, coded widths from 1 to the widest, BlackIs1, EncodedByteAlign, Rows,
// images narrower and wider than the coding, heights past the rows the data codes.
TEST(FaxImage, SameRowsAsTheParser) {
  std::mt19937 rng(111);
  const std::int64_t widest = std::int64_t(limits::kMaxFaxLineWidth);
  const std::uint32_t heights[] = {1, 7, 200};
  std::size_t compared = 0;
  for (const std::int64_t columns : {std::int64_t{1}, std::int64_t{7}, std::int64_t{64},
                                     std::int64_t{1728}, widest}) {
    for (int seed = 0; seed < 6; ++seed) {
      const Bytes data = [&] {
        if (columns == widest && seed % 2 == 0) return Bytes(24, 0xFF);  // a row a bit
        const std::string packed = testing::pack_bits(
            testing::random_g4_codes(rng, columns == widest ? 40 : 800, std::size_t(columns)));
        return Bytes(packed.begin(), packed.end());
      }();
      FaxParams params = group4(columns);
      params.black_is_1 = seed % 2 == 1;
      params.encoded_byte_align = seed % 3 == 2;
      if (seed == 3) params.rows = 3;
      const std::uint32_t narrow = std::uint32_t(std::min<std::int64_t>(columns, 40));
      const std::uint32_t widths[] = {narrow, std::max<std::uint32_t>(narrow / 2, 1), narrow + 9};
      const std::vector<CCITTLine> lines = parser_lines(data, params, 200, narrow + 9);
      for (const std::uint32_t width : widths) {
        for (const std::uint32_t height : heights) {
          const std::optional<Bytes> got = picture(data, params, width, height);
          // Not one row decoded: the caller writes the data as stored.
          ASSERT_EQ(got.has_value(), !lines.empty());
          if (!got) continue;
          ASSERT_EQ(*got, packed_rows(lines, params, width, height))
              << "columns " << columns << ", seed " << seed << ", width " << width
              << ", height " << height;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 200u);
}

// A picture holds the rows its data completes, whatever the image declares: under 65,536 x
// 32,768 pixels (2^31, a 256 MiB bitmap) a coded bit makes one row of 8 KiB, and data that
// completes no row makes nothing.
TEST(FaxImage, ThePictureGrowsWithItsRows) {
  struct Case {
    const char* what;
    Bytes coded;
    std::uint64_t rows;
  };
  const Case cases[] = {
      {"one row: a V0 code on a white line", {0x80}, 1},
      {"eight rows", {0xFF}, 8},
      {"no row", {0x00, 0x00}, 0},
  };
  for (const Case& c : cases) {
    FaxDecodeWork work;
    const std::optional<FaxRows> out =
        decode_fax_image(c.coded, group4(65536), 65536, 32768, &work);
    EXPECT_EQ(work.rows_completed, c.rows) << c.what;
    ASSERT_EQ(out.has_value(), c.rows > 0) << c.what;
    if (!out) continue;
    EXPECT_EQ(out->rows, Bytes(c.rows * 8192, 0xFF)) << c.what;
    EXPECT_LT(out->rows.capacity(), std::size_t{1} << 20) << c.what;  // not the 256 MiB declared
  }
}

// The colour of pixel (x, y) of a BMP file, the top row 0, as 0xRRGGBB: through the palette for
// 1 and 8 bits.
std::uint32_t bmp_pixel(const std::string& bmp, std::uint32_t x, std::uint32_t y) {
  const auto u8 = [&](std::size_t at) { return std::uint32_t(std::uint8_t(bmp.at(at))); };
  const auto u32 = [&](std::size_t at) {
    return u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 | u8(at + 3) << 24;
  };
  const auto bgr = [&](std::size_t at) { return u8(at + 2) << 16 | u8(at + 1) << 8 | u8(at); };
  const std::uint32_t bits = u8(28);
  const std::size_t line = (std::size_t(u32(18)) * bits + 31) / 32 * 4;
  const std::size_t row = u32(10) + (u32(22) - 1 - y) * line;  // rows are stored bottom-up
  if (bits == 24) return bgr(row + 3 * x);
  const std::uint32_t index = bits == 8 ? u8(row + x) : (u8(row + x / 8) >> (7 - x % 8)) & 1;
  return bgr(54 + 4 * index);
}

// The rows a Group 4 decode did not reach are made white as the bitmap is written: they show as
// the white pixels of the decoded rows do, through BlackIs1 (white a 0 bit), Decode [1 0] and a
// palette. One coded row, black then white, heads a 4 x 3 image.
TEST(FaxImage, RowsBelowTheDataShowAsWhite) {
  constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0, kWhite = 0xFFFFFF;
  const std::string fax = "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 >> ";
  const std::string fax_black_is_1 =
      "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 /BlackIs1 true >> ";
  // Entry 0 red and entry 1 green; grays 0x40 and 0xC0.
  const std::string rgb_palette = "/ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] ";
  const std::string gray_palette = "/ColorSpace [/Indexed /DeviceGray 1 <40C0>] ";
  const std::vector<std::string_view> gray{"DeviceGray"};
  const std::vector<std::string_view> indexed{"Indexed", "DeviceRGB"};
  struct Case {
    const char* what;
    std::string dict;
    std::vector<std::string_view> colorspace;
    std::uint32_t black, white;  // how the coded black and white pixels show
  };
  const Case cases[] = {
      // White is a 0 bit, which the bitmap's palette shows black.
      {"BlackIs1", "<< " + fax_black_is_1 + ">>", gray, kWhite, kBlack},
      {"BlackIs1 under Decode [1 0]", "<< " + fax_black_is_1 + "/Decode [1 0] >>", gray, kBlack,
       kWhite},
      {"indexed", "<< " + fax + rgb_palette + ">>", indexed, kRed, kGreen},
      {"indexed under Decode [1 0]", "<< " + fax + rgb_palette + "/Decode [1 0] >>", indexed,
       kGreen, kRed},
      {"indexed, BlackIs1", "<< " + fax_black_is_1 + rgb_palette + ">>", indexed, kGreen, kRed},
      {"indexed, BlackIs1 under Decode [1 0]",
       "<< " + fax_black_is_1 + rgb_palette + "/Decode [1 0] >>", indexed, kRed, kGreen},
      {"indexed gray", "<< " + fax + gray_palette + ">>", {"Indexed", "DeviceGray"}, 0x404040,
       0xC0C0C0},
  };
  const Bytes one_row = bits(kRow0111);
  for (const Case& c : cases) {
    testing::TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path());
    ASSERT_TRUE(writer);
    const PDFStream image =
        testing::stream_of(c.dict, std::string(one_row.begin(), one_row.end()));
    Result<std::string> file = writer->export_image("Im", image, {4, 3}, 1, c.colorspace);
    ASSERT_TRUE(file) << c.what << ": " << file.error().message();
    ASSERT_EQ(*file, "Im_1.bmp") << c.what;
    const std::string bmp = dir.read(*file);
    EXPECT_EQ(bmp_pixel(bmp, 0, 0), c.black) << c.what;
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = y == 0 ? 1 : 0; x < 4; ++x) {
        EXPECT_EQ(bmp_pixel(bmp, x, y), c.white) << c.what << ", pixel " << x << ", " << y;
      }
    }
  }
}

TEST(FaxImage, WhatIsNotDecoded) {
  const Bytes data = bits(kRow0111);
  FaxParams group3 = group4(4);
  group3.k = 0;
  EXPECT_FALSE(picture(data, group3, 4, 1));
  group3.k = 2;
  EXPECT_FALSE(picture(data, group3, 4, 1));
  EXPECT_FALSE(picture(data, group4(0), 4, 1));
  EXPECT_FALSE(picture(data, group4(std::int64_t(limits::kMaxFaxLineWidth) + 1), 4, 1));
  // Data that completes no row.
  EXPECT_FALSE(picture(Bytes{0, 0, 0}, group4(4), 4, 1));
  EXPECT_FALSE(picture(Bytes{}, group4(4), 4, 1));
}

TEST(FaxImage, Parameters) {
  const FaxParams none = fax_params(nullptr);
  EXPECT_EQ(none.k, 0);
  EXPECT_EQ(none.columns, 1728);
  EXPECT_FALSE(none.rows);
  EXPECT_FALSE(none.black_is_1);
  EXPECT_FALSE(none.encoded_byte_align);

  PDFDict dict;
  dict.emplace("K", PDFObject::integer(-1));
  dict.emplace("Columns", PDFObject::integer(16));
  dict.emplace("Rows", PDFObject::integer(9));
  dict.emplace("BlackIs1", PDFObject::boolean(true));
  dict.emplace("EncodedByteAlign", PDFObject::boolean(true));
  const FaxParams all = fax_params(&dict);
  EXPECT_EQ(all.k, -1);
  EXPECT_EQ(all.columns, 16);
  EXPECT_EQ(all.rows, 9);
  EXPECT_TRUE(all.black_is_1);
  EXPECT_TRUE(all.encoded_byte_align);

  // Entries of the wrong kind take their defaults.
  PDFDict wrong;
  wrong.emplace("K", PDFObject::real(-1));
  wrong.emplace("Columns", PDFObject::name("Wide"));
  wrong.emplace("BlackIs1", PDFObject::integer(1));
  const FaxParams defaults = fax_params(&wrong);
  EXPECT_EQ(defaults.k, 0);
  EXPECT_EQ(defaults.columns, 1728);
  EXPECT_FALSE(defaults.black_is_1);
}

}  // namespace
}  // namespace veltrin
