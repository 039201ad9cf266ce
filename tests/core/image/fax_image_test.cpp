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
