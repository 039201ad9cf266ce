// Bitmap files byte for byte, and the sizes where the format's 32-bit fields give out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/image/bmp_writer.hpp"
#include "image_support.hpp"

namespace veltrin {
namespace {

using testing::hex;
using testing::TempDir;

std::string gray_ramp() {
  std::string out;
  for (int i = 0; i < 256; ++i) out += std::string{char(i), char(i), char(i), '\0'};
  return out;
}

std::string save(TempDir& dir, std::uint64_t& seq, std::int32_t bits, std::int32_t width,
                 std::int32_t height, std::int32_t bpp, std::string_view data,
                 std::string_view name = "Im0") {
  Result<std::string> name_out =
      save_bmp(seq, BmpSaveArgs{dir.path(), name, bits, width, height, bpp, as_bytes(data)});
  if (!name_out) return "<" + name_out.error().message() + ">";
  return *name_out;
}

TEST(BmpWriter, GoldenFiles) {
  TempDir dir;
  std::uint64_t seq = 0;

  ASSERT_EQ(save(dir, seq, 8, 1, 1, 1, "\x80"), "Im0_1.bmp");
  const std::string gray = dir.read("Im0_1.bmp");
  EXPECT_EQ(gray.size(), 1082u);
  EXPECT_EQ(gray, hex("42 4D 3A 04 00 00 00 00 00 00 36 04 00 00"
                      "28 00 00 00 01 00 00 00 01 00 00 00 01 00 08 00 00 00 00 00"
                      "04 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00") +
                      gray_ramp() + hex("80 00 00 00"));

  // Rows bottom-up, each pixel's red, green and blue written as blue, green, red.
  const std::string rgb = hex("FF 00 00 00 FF 00 00 00 FF 01 02 03 04 05 06 07 08 09");
  ASSERT_EQ(save(dir, seq, 24, 3, 2, 3, rgb), "Im0_2.bmp");
  EXPECT_EQ(dir.read("Im0_2.bmp"),
            hex("42 4D 4E 00 00 00 00 00 00 00 36 00 00 00"
                "28 00 00 00 03 00 00 00 02 00 00 00 01 00 18 00 00 00 00 00"
                "18 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                "03 02 01 06 05 04 09 08 07 00 00 00"
                "00 00 FF 00 FF 00 FF 00 00 00 00 00"));

  ASSERT_EQ(save(dir, seq, 1, 9, 1, 1, hex("A5 80")), "Im0_3.bmp");
  EXPECT_EQ(dir.read("Im0_3.bmp"),
            hex("42 4D 42 00 00 00 00 00 00 00 3E 00 00 00"
                "28 00 00 00 09 00 00 00 01 00 00 00 01 00 01 00 00 00 00 00"
                "04 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
                "00 00 00 00 FF FF FF 00"
                "A5 80 00 00"));
}

TEST(BmpWriter, MissingDataIsBlack) {
  TempDir dir;
  std::uint64_t seq = 0;
  // Three rows of two gray pixels from three bytes: the second row is cut, the third missing.
  ASSERT_EQ(save(dir, seq, 8, 2, 3, 1, "abc"), "Im0_1.bmp");
  const std::string file = dir.read("Im0_1.bmp");
  ASSERT_EQ(file.size(), 1078u + 12);
  EXPECT_EQ(file.substr(1078), std::string("\0\0\0\0c\0\0\0ab\0\0", 12));

  ASSERT_EQ(save(dir, seq, 24, 5, 4, 3, ""), "Im0_2.bmp");
  const std::string empty = dir.read("Im0_2.bmp");
  ASSERT_EQ(empty.size(), 54u + 16 * 4);
  EXPECT_EQ(empty.substr(54), std::string(64, '\0'));
}

TEST(BmpWriter, RowsPastTheDataCostNothing) {
  TempDir dir;
  std::uint64_t seq = 0;
  // A pixel cut off by the end of the data is reversed with the zeros standing for the rest.
  ASSERT_EQ(save(dir, seq, 24, 2, 1, 3, "abcd"), "Im0_1.bmp");
  EXPECT_EQ(dir.read("Im0_1.bmp").substr(54), std::string("cba\0\0d\0\0", 8));

  // A thousand rows of a thousand gray pixels from ten bytes: the file has its full size, the
  // first row (stored last) holds the bytes, the rest is zeros.
  ASSERT_EQ(save(dir, seq, 8, 1000, 1000, 1, "0123456789"), "Im0_2.bmp");
  const std::string big = dir.read("Im0_2.bmp");
  ASSERT_EQ(big.size(), 1078u + 1000 * 1000);
  const std::string last_row = "0123456789" + std::string(990, '\0');
  EXPECT_EQ(big.substr(big.size() - 1000), last_row);
  EXPECT_EQ(big.substr(1078, 999 * 1000), std::string(999 * 1000, '\0'));

  // The widest 1-bit row the decoded-size ceiling admits, with no data at all.
  ASSERT_EQ(save(dir, seq, 1, 2'147'483'647, 1, 1, ""), "Im0_3.bmp");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "Im0_3.bmp"), 268'435'518u);
  std::ifstream wide(dir.path() / "Im0_3.bmp", std::ios::binary);
  std::string head(62, '\0');
  wide.read(head.data(), 62);
  EXPECT_EQ(head, hex("42 4D 3E 00 00 10 00 00 00 00 3E 00 00 00"
                      "28 00 00 00 FF FF FF 7F 01 00 00 00 01 00 01 00 00 00 00 00"
                      "00 00 00 10 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
                      "00 00 00 00 FF FF FF 00"));
}

TEST(BmpWriter, RefusalsAndNames) {
  TempDir dir;
  std::uint64_t seq = 0;
  // The number is taken before the bits are looked at; no file is left.
  EXPECT_EQ(save(dir, seq, 16, 1, 1, 2, "ab"), "<decode error: Invalid bits per pixel: 16>");
  EXPECT_EQ(seq, 1u);
  EXPECT_TRUE(dir.names().empty());
  EXPECT_EQ(save(dir, seq, 8, 1, 1, 1, "x", "a.b"), "a_b_2.bmp");
  EXPECT_EQ(save(dir, seq, 8, 1, 1, 1, "x", "a-b"), "a_b_3.bmp");

  // A directory that does not exist: the number is used all the same.
  std::uint64_t other = 0;
  const std::filesystem::path missing = dir.path() / "missing";
  Result<std::string> failed =
      save_bmp(other, BmpSaveArgs{missing, "x", 8, 1, 1, 1, as_bytes("x")});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "io error: No such file or directory: '" + (missing / "x_1.bmp").string() + "'");
  EXPECT_EQ(other, 1u);
}

TEST(BmpWriter, LayoutInSixtyFourBits) {
  constexpr std::int32_t kWidest = 2'147'483'647;
  // One row of a 1-bit image this wide takes the whole decoded-size ceiling.
  const auto widest = bmp_layout(1, kWidest, 1);
  ASSERT_TRUE(widest);
  EXPECT_EQ(widest->linesize, 268'435'456u);
  EXPECT_EQ(widest->pixel_offset, 62u);
  EXPECT_EQ(widest->file_size, 268'435'518u);
  EXPECT_TRUE(bmp_layout(1, kWidest, 15));
  // Past 2^32 - 1 bytes the size field cannot hold the file.
  EXPECT_FALSE(bmp_layout(1, kWidest, 16));
  EXPECT_FALSE(bmp_layout(24, kWidest, 1));
  EXPECT_FALSE(bmp_layout(8, 65536, 65536));
  EXPECT_TRUE(bmp_layout(8, 65536, 65535));
  EXPECT_FALSE(bmp_layout(8, 0, 1));
  EXPECT_FALSE(bmp_layout(4, 1, 1));
}

}  // namespace
}  // namespace veltrin
