#include <gtest/gtest.h>

#include <string>

#include "core/codec/flate.hpp"
#include "core/codec/predictor.hpp"
#include "doc_test_support.hpp"

namespace veltrin {
namespace {

using testing::zlib_compress;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
ByteView V(const std::string& s) { return as_bytes(s); }

TEST(Flate, InflatesWholeStream) {
  const std::string plain = "BT /F1 12 Tf (Hello) Tj ET\n" + std::string(5000, 'x');
  const std::string z = zlib_compress(plain);
  EXPECT_EQ(inflate_zlib(V(z)).value(), B(plain));
  EXPECT_EQ(flate_decode(V(z)), B(plain));
}

TEST(Flate, DamagedTailKeepsWhatPrecedesIt) {
  std::string plain;
  for (int i = 0; i < 2000; ++i) plain += "line " + std::to_string(i) + "\n";
  std::string z = zlib_compress(plain);
  z.back() = char(z.back() ^ 0x55);  // a wrong checksum: every data byte precedes the damage
  EXPECT_FALSE(inflate_zlib(V(z)).has_value());
  EXPECT_TRUE(flate_decode(V(z)) == B(plain));
  // Damage inside the deflate data: whatever comes out begins with the intact prefix.
  std::string mid = zlib_compress(plain);
  for (std::size_t i = mid.size() / 2; i < mid.size(); ++i) mid[i] = char(0xFF);
  const Bytes salvaged = flate_decode(V(mid));
  ASSERT_GT(salvaged.size(), 1000u);
  EXPECT_TRUE(std::equal(salvaged.begin(), salvaged.begin() + 1000, plain.begin()));
}

TEST(Flate, TruncatedStreamIsSalvagedWhole) {
  const std::string plain(100000, 'a');
  const std::string z = zlib_compress(plain);
  // Without its checksum the stream never ends: an error for the whole pass, but every byte
  // of data is still there for the salvage.
  const std::string cut = z.substr(0, z.size() - 4);
  EXPECT_FALSE(inflate_zlib(V(cut)).has_value());
  EXPECT_TRUE(decompress_corrupted(V(cut)) == B(plain));
}

TEST(Flate, NotZlibGivesEmpty) {
  EXPECT_TRUE(flate_decode(as_bytes("BT (plain text, not zlib) Tj ET")).empty());
  EXPECT_TRUE(flate_decode(ByteView()).empty());
}

TEST(Flate, OutputIsCutAtTheCeiling) {
  // A few kilobytes that inflate to 64 MiB: only the ceiling's worth comes out.
  const std::string bomb = zlib_compress(std::string(64 << 20, '\0'));
  ASSERT_LT(bomb.size(), 100000u);
  for (std::size_t ceiling : {std::size_t(1), std::size_t(4096), std::size_t(1 << 20)}) {
    EXPECT_EQ(inflate_zlib(V(bomb), ceiling)->size(), ceiling);
    EXPECT_EQ(decompress_corrupted(V(bomb), ceiling).size(), ceiling);
  }
}

struct PaethCase {
  int left, up, up_left, expected;
};

TEST(Predictor, PaethTieOrder) {
  const PaethCase cases[] = {
      {10, 20, 15, 15},   // p = 15: distances 5, 5, 0 -> up-left
      {10, 10, 4, 10},    // distances 6, 6, 12: left wins the tie with up
      {0, 50, 0, 50},     // p = 50: up exact
      {50, 0, 0, 50},     // p = 50: left exact
      {100, 200, 255, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paeth_predictor(std::uint8_t(c.left), std::uint8_t(c.up), std::uint8_t(c.up_left)),
              c.expected)
        << c.left << " " << c.up << " " << c.up_left;
  }
}

struct RowCase {
  const char* name;
  std::vector<int> input;
  std::uint64_t columns, colors, bpc;
  std::vector<int> expected;
};

Bytes bytes_of(const std::vector<int>& v) { return Bytes(v.begin(), v.end()); }

TEST(Predictor, RowTypes) {
  const RowCase cases[] = {
      {"none", {0, 1, 2, 3}, 3, 1, 8, {1, 2, 3}},
      {"sub", {1, 1, 2, 3}, 3, 1, 8, {1, 3, 6}},
      {"sub wraps", {1, 200, 100}, 2, 1, 8, {200, 44}},
      {"up", {0, 1, 2, 2, 10, 20}, 2, 1, 8, {1, 2, 11, 22}},
      {"up first row sees zeros", {2, 7, 9}, 2, 1, 8, {7, 9}},
      // left 200 + up 100 = 300, halved without wrapping: 150.
      {"average", {0, 0, 100, 3, 200, 0}, 2, 1, 8, {0, 100, 200, 150}},
      {"paeth", {0, 10, 20, 4, 5, 5}, 2, 1, 8, {10, 20, 15, 25}},
      {"unknown type copies", {7, 9, 8}, 2, 1, 8, {9, 8}},
      {"two bytes per pixel", {1, 1, 2, 3, 4}, 2, 2, 8, {1, 2, 4, 6}},
      {"incomplete last row dropped", {0, 1, 2, 0, 5}, 2, 1, 8, {1, 2}},
      {"no whole row", {0, 1}, 2, 1, 8, {}},
      {"zero columns", {0, 1, 2}, 0, 1, 8, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_png_predictor(bytes_of(c.input), c.columns, c.colors, c.bpc),
              bytes_of(c.expected))
        << c.name;
  }
}

TEST(Predictor, ThreeRowsOfFourBytes) {
  Bytes in;
  for (int r = 0; r < 3; ++r) {
    in.push_back(2);
    for (int i = 0; i < 4; ++i) in.push_back(std::uint8_t(r + i));
  }
  const Bytes expected = {0, 1, 2, 3, 1, 3, 5, 7, 3, 6, 9, 12};
  EXPECT_EQ(apply_png_predictor(in, 4, 1, 8), expected);
  in.push_back(99);  // an incomplete fourth row
  EXPECT_EQ(apply_png_predictor(in, 4, 1, 8), expected);
}

TEST(Predictor, PartialByteRowsUseThePngRowLength) {
  // Ten 1-bit samples fill two bytes (the last one padded): each row is 1 + 2 bytes.
  const Bytes in = {2, 0xF0, 0x80, 2, 0x0F, 0x40};
  EXPECT_EQ(apply_png_predictor(in, 10, 1, 1), (Bytes{0xF0, 0x80, 0xFF, 0xC0}));
  // Three 4-bit samples: two bytes per row.
  EXPECT_EQ(apply_png_predictor(Bytes{1, 0x12, 0x30}, 3, 1, 4), (Bytes{0x12, 0x42}));
}

TEST(Predictor, SizesThatOverflowGiveNothing) {
  const Bytes in(64, 1);
  EXPECT_TRUE(apply_png_predictor(in, ~std::uint64_t(0), 8, 8).empty());
  EXPECT_TRUE(apply_png_predictor(in, 1, ~std::uint64_t(0), 2).empty());
}

}  // namespace
}  // namespace veltrin
