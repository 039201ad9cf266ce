// What an export holds and is charged follows what it reads, decodes and writes, never what a
// file only declares: a fax picture of 2^31 pixels whose data completes a row or none, JBIG2
// globals of many empty segments or shared by many images, a palette's lookup stream, chains of
// filters whose predictors replace what the stage before made, and decoding held to what the
// budget has left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/jbig2.hpp"
#include "core/image/image_writer.hpp"
#include "image_support.hpp"
#include "support/allocation_counter.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using namespace std::string_literals;
using testing::hex;
using testing::stream_of;
using testing::TempDir;
using testing::zlib_compress;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string shown(const Result<std::string>& out) {
  return out ? *out : "<" + out.error().message() + ">";
}

// An export with the bytes it holds at most beyond what was held before it.
struct Measured {
  std::string result;
  std::uint64_t held = 0;
};

Measured measured(ImageWriter& writer, const PDFStream& stream, ImageSize size, std::int32_t bits,
                  std::vector<std::string_view> colorspace) {
  const std::size_t before = testing::live_bytes();
  testing::reset_peak();
  Result<std::string> out = writer.export_image("Im", stream, size, bits, colorspace);
  return {shown(out), testing::peak_bytes() - before};
}

// Under a declared picture of 65,536 x 32,768 (2^31 pixels, a bitmap of 256 MiB) data that
// completes no row is written as its 4 coded bytes and charged those; data that completes one row
// writes the declared bitmap and is charged that file. Neither holds more than a few rows.
TEST(ExportWork, AFaxPictureCostsWhatItsDataMakes) {
  // BlackIs1: white is a 0 bit, so the rows the data does not reach are holes in the file.
  const std::string mask =
      "<< /ImageMask true /Filter /CCITTFaxDecode "
      "/DecodeParms << /K -1 /Columns 65536 /BlackIs1 true >> >>";
  const std::uint64_t bitmap = 62 + std::uint64_t{8192} * 32768;
  struct Case {
    const char* what;
    std::string coded;
    std::string file;
    std::uint64_t charged;
  };
  const Case cases[] = {
      {"no row", std::string(4, '\0'), "Im_1.bin", 4},
      {"one row: a V0 code on a white line", "\x80", "Im_1.bmp", bitmap},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path());
    ASSERT_TRUE(writer);
    const Measured out = measured(*writer, stream_of(mask, c.coded), {65536, 32768}, 1, {});
    EXPECT_EQ(out.result, c.file) << c.what;
    EXPECT_EQ(writer->bytes_written(), c.charged) << c.what;
    EXPECT_LT(out.held, 2 * kMiB) << c.what;
    EXPECT_EQ(std::filesystem::file_size(dir.path() / c.file), c.file == "Im_1.bin" ? 4 : bitmap)
        << c.what;
  }
}

// A JBIG2 image whose globals parameter holds `globals`.
PDFStream jbig2_image(std::string_view data, PDFStream globals) {
  PDFStream stream = stream_of("<< /Filter /JBIG2Decode >>", data);
  PDFDict params;
  params.emplace("JBIG2Globals", PDFObject::stream(std::move(globals)));
  stream.attrs.emplace("DecodeParms", PDFObject::dict(std::move(params)));
  return stream;
}

const std::string kPageSegment = hex("00 00 00 01 30 00 01 00 00 00 01 CC");

// The file the segment list of `joined` gives, which holds `count` segments.
std::string list_file(std::string_view joined, std::size_t count) {
  Result<std::vector<Jbig2Segment>> segments = Jbig2StreamReader(as_bytes(joined)).get_segments();
  EXPECT_TRUE(segments);
  if (!segments) return {};
  EXPECT_EQ(segments->size(), count);
  Jbig2StreamWriter file;
  EXPECT_TRUE(file.write_file(*segments));
  return std::string(file.buffer().begin(), file.buffer().end());
}

// Globals that inflate to 2.2 MB of zeros read as 200,000 empty segments. The file is the one
// the segment list gives, while the export holds about the inflated data, not a list of
// segments (some 180 bytes each).
TEST(ExportWork, Jbig2SegmentsHeldNoLargerThanTheirData) {
  constexpr std::size_t kSegments = 200'000;
  const std::string zeros(kSegments * 11, '\0');
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  ASSERT_TRUE(writer);
  const Measured out =
      measured(*writer,
               jbig2_image(kPageSegment, stream_of(R"(<< /Filter /FlateDecode >>)",
                                                   zlib_compress(zeros))),
               {8, 1}, 1, {"DeviceGray"});
  ASSERT_EQ(out.result, "Im_1.jb2");
  EXPECT_LT(out.held, 3 * zeros.size() + kMiB);

  EXPECT_EQ(dir.read("Im_1.jb2"), list_file(zeros + kPageSegment, kSegments + 1));
}

// A segment of 256 KiB or more goes to the file where it lies, behind the small pieces gathered
// in front of it, which must reach the file first: in the image's data, in the globals, across
// the two, and from the size at which a piece goes out whole.
TEST(ExportWork, Jbig2LargeSegmentsAfterSmallOnes) {
  // An immediate generic region of page 1 with `n` bytes of data that vary (and hold no line
  // feed, which would be dropped from the end of the globals).
  const auto region = [](char number, std::size_t n) {
    std::string out = hex("00 00 00") + number + hex("26 00 01");
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(n >> shift));
    for (std::size_t i = 0; i < n; ++i) out.push_back(char(0x20 + (i * 7 + i / 95) % 95));
    return out;
  };
  // With its page and data length, 256 KiB stored after the retention field.
  constexpr std::size_t kWhole = 256 * 1024 - 5;
  const std::string crossing = region(2, 300'000);
  struct Case {
    const char* what;
    std::string globals, data;
    std::size_t segments;
  };
  const Case cases[] = {
      {"in the image's data", "", kPageSegment + region(2, 300'000), 2},
      {"exactly a piece that goes out whole", "", kPageSegment + region(2, kWhole), 2},
      {"small and large by turns", "",
       kPageSegment + region(2, 300'000) + region(3, 10) + region(4, 400'000), 4},
      {"in the globals", kPageSegment + region(2, 300'000), region(3, 10), 3},
      {"across the globals and the image's data", kPageSegment + crossing.substr(0, 20),
       crossing.substr(20), 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path());
    ASSERT_TRUE(writer);
    ASSERT_EQ(shown(writer->export_image("Im", jbig2_image(c.data, stream_of("<< >>", c.globals)),
                                         {8, 1}, 1, std::vector<std::string_view>{})),
              "Im_1.jb2")
        << c.what;
    EXPECT_EQ(dir.read("Im_1.jb2"), list_file(c.globals + c.data, c.segments)) << c.what;
  }
}

// Globals read without decoding (no filter, or one export does not know) count toward every
// export that reads them. These hold a first segment that declares more than they hold, so each
// image's file is only the file header and the end of file: 24 bytes.
TEST(ExportWork, Jbig2GlobalsCountWhereverTheyAreRead) {
  const std::string globals = hex("00 00 00 00 00 00 00 7F FF FF FF") + std::string(kMiB, 'g');
  for (const std::string dict : {"<< >>", "<< /Filter /NotAFilter >>"}) {
    const PDFStream image = jbig2_image("1234", stream_of(dict, globals));
    // The globals and the image's 4 bytes, less what the 24-byte file stands for.
    const std::uint64_t charge = globals.size() + 4 - 24;
    TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path(), 3 * charge);
    ASSERT_TRUE(writer);
    const auto draw = [&] {
      return shown(writer->export_image("Im", image, {1, 1}, 1, std::vector<std::string_view>{}));
    };
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(draw(), "Im_" + std::to_string(i) + ".jb2") << dict;
      EXPECT_EQ(dir.read("Im_" + std::to_string(i) + ".jb2"),
                hex("97 4A 42 32 0D 0A 1A 0A 01 00 00 00 01 00 00 00 02 33 00 00 00 00 00 00"))
          << dict;
    }
    EXPECT_EQ(writer->bytes_written(), 3 * charge) << dict;
    EXPECT_EQ(draw(), "<invalid argument: image export budget of " + std::to_string(3 * charge) +
                          " bytes used up>")
        << dict;
  }
}

// A palette's lookup stream is decoded and counted like the image: here 100,000 blanks in front
// of its hex text, behind Flate.
TEST(ExportWork, APalettesLookupStreamIsCounted) {
  const std::string lookup = "\xFF\x00\x00\x00\xFF\x00"s;
  const std::string coded =
      zlib_compress(std::string(100'000, ' ') + testing::asciihex_encode(lookup));
  PDFStream image = stream_of("<< >>", std::string("\0\x01\x01\0", 4));
  PDFArray space{PDFObject::name("Indexed"), PDFObject::name("DeviceRGB"), PDFObject::integer(1),
                 PDFObject::stream(stream_of("<< /Filter [/FlateDecode /ASCIIHexDecode] >>",
                                             coded))};
  image.attrs.emplace("ColorSpace", PDFObject::array(std::move(space)));
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  ASSERT_TRUE(writer);
  ASSERT_EQ(shown(writer->export_image("Im", image, {2, 2}, 8,
                                       std::vector<std::string_view>{"Indexed", "DeviceRGB"})),
            "Im_1.bmp");
  // A 2 x 2 bitmap of 24 bits: 54 + 2 * 8 bytes. Decoding made the image's 4 stored bytes, the
  // lookup's blanks and hex text (the largest, which the file stands for as far as its size
  // goes), and the lookup.
  const std::uint64_t inflated = 100'000 + 2 * lookup.size() + 1;
  EXPECT_EQ(writer->bytes_written(), 4 + inflated + lookup.size() - 70);
  // The bottom row first: green, then red (blue, green, red in the file), padded to 8 bytes.
  EXPECT_EQ(dir.read("Im_1.bmp").substr(54, 8), "\0\xFF\0\0\0\xFF\0\0"s);
}

// A stage whose output a predictor replaces is counted once, and a chain in front of the stage
// that makes the pixels costs no more than the pixels: files that add up to a little under the
// budget are all written, for pictures that compress (a ramp) and that do not (noise).
TEST(ExportWork, FilesThatFitTheBudgetAreWritten) {
  constexpr int kSide = 64;
  constexpr std::uint64_t kBitmap = 1078 + kSide * kSide;
  constexpr int kImages = 4;
  std::mt19937 rng(57);
  const auto picture = [&](bool noise, int seed) {
    std::string out(kSide * kSide, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = char(noise ? rng() : (i % kSide + i / kSide + std::size_t(seed)) % 256);
    }
    return out;
  };
  // Rows of PNG type 2 (up) and TIFF differences.
  const auto png_rows = [](const std::string& pixels) {
    std::string out;
    for (int y = 0; y < kSide; ++y) {
      out += '\x02';
      for (int x = 0; x < kSide; ++x) {
        const char above = y > 0 ? pixels[(y - 1) * kSide + x] : 0;
        out += char(pixels[y * kSide + x] - above);
      }
    }
    return out;
  };
  const auto tiff_rows = [](const std::string& pixels) {
    std::string out = pixels;
    for (int y = 0; y < kSide; ++y) {
      for (int x = kSide - 1; x > 0; --x) {
        out[y * kSide + x] = char(pixels[y * kSide + x] - pixels[y * kSide + x - 1]);
      }
    }
    return out;
  };
  const std::string png = "<< /Predictor 15 /Columns 64 >>";
  struct Chain {
    const char* what;
    std::string dict;
    std::function<std::string(const std::string&)> encode;
  };
  const Chain chains[] = {
      {"Flate with a PNG predictor", "<< /Filter /FlateDecode /DecodeParms " + png + " >>",
       [&](const std::string& p) { return zlib_compress(png_rows(p)); }},
      {"LZW with a TIFF predictor",
       "<< /Filter /LZWDecode /DecodeParms << /Predictor 2 /Columns 64 >> >>",
       [&](const std::string& p) { return testing::lzw_encode(tiff_rows(p)); }},
      {"ASCII85, then Flate", "<< /Filter [/ASCII85Decode /FlateDecode] >>",
       [&](const std::string& p) { return testing::ascii85_encode(zlib_compress(p)); }},
      {"ASCIIHex, then Flate with a predictor",
       "<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null " + png + "] >>",
       [&](const std::string& p) { return testing::asciihex_encode(zlib_compress(png_rows(p))); }},
  };
  for (const Chain& chain : chains) {
    for (const bool noise : {false, true}) {
      const std::string what = std::string(chain.what) + (noise ? ", noise" : ", a ramp");
      TempDir dir;
      Result<ImageWriter> writer = ImageWriter::create(dir.path(), kImages * kBitmap + 16);
      ASSERT_TRUE(writer);
      for (int i = 1; i <= kImages; ++i) {
        const std::string pixels = picture(noise, i);
        const PDFStream image = stream_of(chain.dict, chain.encode(pixels));
        const std::string name = "Im_" + std::to_string(i) + ".bmp";
        ASSERT_EQ(shown(writer->export_image("Im", image, {kSide, kSide}, 8,
                                             std::vector<std::string_view>{"DeviceGray"})),
                  name)
            << what;
        // The last row of the picture is the first of the file.
        EXPECT_EQ(dir.read(name).substr(1078, kSide), pixels.substr((kSide - 1) * kSide))
            << what;
      }
      EXPECT_EQ(writer->bytes_written(), kImages * kBitmap) << what;
    }
  }
}

// A predictor behind a decoding stage counts as that stage less the PNG row-type bytes it drops,
// which shows where the chain makes more than its file. Each charge is
// max(file, made - min(largest, file)), `made` the sum of what each stage made.
TEST(ExportWork, APredictorIsChargedWithoutTheRowTypeBytes) {
  // Three rows of four bytes, of types None, Sub and Up.
  const std::string rows = "\0abcd\x01\x01\x01\x01\x01\x02\x01\x01\x01\x01"s;
  // Stored, not deflated: 2 bytes of zlib header, 5 of block header, the 15 bytes, 4 of Adler-32.
  const std::string stored = zlib_compress(rows, 0);
  ASSERT_EQ(stored.size(), 26u);
  // The hex text of "jpeg", "6A706567>", in three rows of three of type None.
  const std::string hex_rows = "\0" "6A7" "\0" "065" "\0" "67>"s;
  struct Case {
    const char* what;
    std::string dict, raw, file;
    std::uint64_t charged;
  };
  const Case cases[] = {
      // ASCIIHex makes the 26 zlib bytes, Flate the 15 of the rows, which the predictor counts
      // less their 3 type bytes: 26 + 12 = 38 made, 26 the largest, a file of 12:
      // max(12, 38 - 12) = 26.
      {"ASCIIHex, then Flate with a PNG predictor, then DCT",
       "<< /Filter [/AHx /Fl /DCT] /DecodeParms [null << /Predictor 12 /Columns 4 >> null] >>",
       testing::asciihex_encode(stored), "abcd\x01\x02\x03\x04\x02\x03\x04\x05", 26},
      // Flate makes the 12 bytes of the rows, counted as 9; ASCIIHex the 4 of the file:
      // 9 + 4 = 13 made, 9 the largest, a file of 4: max(4, 13 - 4) = 9.
      {"Flate with a PNG predictor, then ASCIIHex, then DCT",
       "<< /Filter [/Fl /AHx /DCT] /DecodeParms [<< /Predictor 12 /Columns 3 >>] >>",
       zlib_compress(hex_rows), "jpeg", 9},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Result<ImageWriter> writer = ImageWriter::create(dir.path());
    ASSERT_TRUE(writer);
    ASSERT_EQ(shown(writer->export_image("Im", stream_of(c.dict, c.raw), {8, 8}, 8,
                                         std::vector<std::string_view>{"DeviceRGB"})),
              "Im_1.jpg")
        << c.what;
    EXPECT_EQ(dir.read("Im_1.jpg"), c.file) << c.what;
    EXPECT_EQ(writer->bytes_written(), c.charged) << c.what;
  }
}

// Decoding goes no further than what the budget has left: after a sparse bitmap of 250 MiB in a
// budget of 300 MiB, a Flate bomb in front of a JPEG inflates no more than the 50 MiB left, then
// fails with the budget.
TEST(ExportWork, DecodingStopsAtWhatTheBudgetHasLeft) {
  TempDir dir;
  const std::uint64_t budget = 300 * kMiB;
  Result<ImageWriter> writer = ImageWriter::create(dir.path(), budget);
  ASSERT_TRUE(writer);
  const PDFStream sparse = stream_of("<< >>", "wxyz");
  ASSERT_EQ(shown(writer->export_image("Im", sparse, {16384, 16000}, 8,
                                       std::vector<std::string_view>{"DeviceGray"})),
            "Im_1.bmp");
  const std::uint64_t left = budget - writer->bytes_written();
  ASSERT_EQ(left, budget - (1078 + std::uint64_t{16384} * 16000));
  const Measured bomb = measured(
      *writer,
      stream_of("<< /Filter [/FlateDecode /DCTDecode] >>", testing::zlib_zeros(200 * kMiB)),
      {8, 8}, 8, {"DeviceRGB"});
  EXPECT_EQ(bomb.result, "<invalid argument: image export budget of " + std::to_string(budget) +
                             " bytes used up>");
  // The inflated data, and the smaller buffer it grew from while it is copied.
  EXPECT_GT(bomb.held, left - kMiB);
  EXPECT_LT(bomb.held, 2 * left);
}

}  // namespace
}  // namespace veltrin
