// Group 4 fax images decoded for export: rows cut or padded to the image's width, missing rows
// white, BlackIs1, byte-aligned rows, and what is left undecoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/fax_image.hpp"
#include "core/limits.hpp"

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
  };
  FaxParams rows_one = group4(4);
  rows_one.rows = 1;
  FaxParams black_is_1 = group4(4);
  black_is_1.black_is_1 = true;
  const Case cases[] = {
      {"two rows", kRow0111 + kSameRow, group4(4), 4, 2, {0x7F, 0x7F}},
      {"a narrower image pads with white", kRow0111 + kSameRow, group4(4), 12, 2,
       {0x7F, 0xFF, 0x7F, 0xFF}},
      // White 4 then black 8: the black half lies past the image's width.
      {"a wider coding is cut", "001 1011 000101", group4(12), 4, 1, {0xFF}},
      {"rows the data does not reach are white", kRow0111, group4(4), 4, 3, {0x7F, 0xFF, 0xFF}},
      {"Rows stops the decoding", kRow0111 + kSameRow, rows_one, 4, 2, {0x7F, 0xFF}},
      {"rows past the height are dropped", kRow0111 + kSameRow, group4(4), 4, 1, {0x7F}},
      {"BlackIs1 turns the samples round", kRow0111, black_is_1, 4, 2, {0x80, 0x00}},
      {"an end-of-block code ends the data", kRow0111 + "000000000001 000000000001" + kSameRow,
       group4(4), 4, 2, {0x7F, 0xFF}},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> out = decode_fax_image(bits(c.code), c.params, c.width, c.height);
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(*out, Bytes(c.rows.begin(), c.rows.end())) << c.what;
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
  const std::optional<Bytes> out = decode_fax_image(data, aligned, 4, 3);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (Bytes{0x7F, 0x7F, 0x7F}));
  // Read without it the padding codes rows of their own.
  const std::optional<Bytes> unaligned = decode_fax_image(data, group4(4), 4, 3);
  ASSERT_TRUE(unaligned);
  EXPECT_NE(*unaligned, *out);
}

// Every coded row costs its whole width, so the rows decoded are held to a few coded pixels per
// pixel of the image (at least one row of the widest coding); the rows past that stay white. A
// coding of the image's own width, or a little wider, decodes whole.
TEST(FaxImage, WorkIsBoundedByTheImage) {
  struct Case {
    const char* what;
    std::int64_t columns;
    std::uint32_t width, height;
    std::uint64_t decoded;  // rows shown; the data codes one row for each row of the image
  };
  const std::int64_t widest = std::int64_t(limits::kMaxFaxLineWidth);
  const Case cases[] = {
      {"the coded width of the image", 1728, 1728, 100, 100},
      {"a coded width a little past the image's", 1728, 1700, 100, 100},
      {"four coded pixels for each pixel written", 64, 16, 20000, 20000},
      // 1,280,000 coded pixels: 16,000 rows of 80.
      {"five: the rows past four a pixel stay white", 80, 16, 20000, 16000},
      // 2^16 x 64 pixels, 2^24 coded pixels: 16 coded rows of 2^20.
      {"sixteen times the image's width", widest, 1 << 16, 64, 16},
      {"a one-pixel column under the widest coding: one row", widest, 1, 2048, 1},
  };
  for (const Case& c : cases) {
    // Each row black at its first pixel, white after.
    std::string code = kRow0111;
    for (std::uint32_t y = 1; y < c.height; ++y) code += kSameRow;
    const Bytes data = bits(code);
    FaxDecodeWork work;
    const std::optional<Bytes> out = decode_fax_image(data, group4(c.columns), c.width,
                                                      c.height, &work);
    ASSERT_TRUE(out) << c.what;
    const std::size_t row_bytes = (c.width + 7) / 8;
    ASSERT_EQ(out->size(), row_bytes * c.height) << c.what;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      const std::uint8_t first = (*out)[y * row_bytes];
      ASSERT_EQ(first, y < c.decoded ? 0x7F : 0xFF)
          << c.what << ", row " << y;
    }
    if (c.decoded == c.height) {
      EXPECT_EQ(work.bytes_fed, data.size()) << c.what;
      EXPECT_EQ(work.rows_completed, c.height) << c.what;
    } else {
      // Decoding stops within the byte that completes the last row shown: a coded bit can
      // complete a row, so a byte completes at most eight.
      EXPECT_GE(work.rows_completed, c.decoded) << c.what;
      EXPECT_LE(work.rows_completed, c.decoded + 7) << c.what;
      EXPECT_LE(work.bytes_fed, (15 + 3 * c.decoded + 7) / 8) << c.what;
    }
  }

  // Coded rows completed one a bit, 2,048 of them, a million pixels wide, for a one-pixel
  // column: one row is decoded.
  FaxParams wide = group4(widest);
  FaxDecodeWork work;
  ASSERT_TRUE(decode_fax_image(Bytes(256, 0xFF), wide, 1, 2048, &work));
  EXPECT_EQ(work.bytes_fed, 1u);
  EXPECT_EQ(work.rows_completed, 8u);
}

TEST(FaxImage, WhatIsNotDecoded) {
  const Bytes data = bits(kRow0111);
  FaxParams group3 = group4(4);
  group3.k = 0;
  EXPECT_FALSE(decode_fax_image(data, group3, 4, 1));
  group3.k = 2;
  EXPECT_FALSE(decode_fax_image(data, group3, 4, 1));
  EXPECT_FALSE(decode_fax_image(data, group4(0), 4, 1));
  EXPECT_FALSE(decode_fax_image(data, group4(std::int64_t(limits::kMaxFaxLineWidth) + 1), 4, 1));
  // Data that completes no row.
  EXPECT_FALSE(decode_fax_image(Bytes{0, 0, 0}, group4(4), 4, 1));
  EXPECT_FALSE(decode_fax_image(Bytes{}, group4(4), 4, 1));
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
