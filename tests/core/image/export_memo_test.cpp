// An image stream drawn again is not decoded again: its earlier file is copied under the new
// name (counted like any file), its earlier failure given again (counted nothing), for streams
// of a document with the same inputs, while the earlier file is unchanged; and the files are the
// same whether the writer remembers many exports, one, or none.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/export_memo.hpp"
#include "core/image/image_writer.hpp"
#include "image_support.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using testing::stream_of;
using testing::TempDir;
using testing::zlib_compress;

const std::string kJpeg = "\xFF\xD8 a small jpeg \xFF\xD9";
// Hex text after many blanks, in Flate: decoding makes far more than the file it gives.
const std::string kBlankJpeg =
    zlib_compress(std::string(100'000, ' ') + testing::asciihex_encode(kJpeg));

// A stream of a document: the object number is what an export is remembered by.
PDFStream object(std::uint32_t objid, std::string_view dict, std::string_view raw) {
  PDFStream stream = stream_of(dict, raw);
  stream.set_objid(objid, 0);
  return stream;
}

struct Draw {
  const PDFStream* stream;
  ImageSize size{2, 2};
  std::int32_t bits = 8;
  std::vector<std::string_view> colorspace{"DeviceGray"};
};

std::string draw(ImageWriter& writer, const Draw& d) {
  Result<std::string> out = writer.export_image("Im", *d.stream, d.size, d.bits, d.colorspace);
  return out ? *out : "<" + out.error().message() + ">";
}

ImageWriter writer_in(const TempDir& dir, std::size_t memo_entries,
                      std::uint64_t budget = limits::kMaxImageExportBytes) {
  Result<ImageWriter> writer = ImageWriter::create(dir.path(), budget, memo_entries);
  EXPECT_TRUE(writer);
  return std::move(*writer);
}

TEST(ExportMemo, ADrawnAgainImageIsCopied) {
  const PDFStream blank_jpeg =
      object(5, "<< /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode] >>", kBlankJpeg);
  const PDFStream gray = object(6, "<< /Filter /FlateDecode >>", zlib_compress("wxyz"));
  // Decoding makes the blanks with the hex, then the JPEG, which the file stands for.
  const std::uint64_t made = 100'000 + 2 * kJpeg.size() + 1;
  TempDir dir;
  ImageWriter writer = writer_in(dir, limits::kImageExportMemoEntries);
  // The first export pays for its decoding, each copy for its file.
  EXPECT_EQ(draw(writer, {&blank_jpeg}), "Im_1.jpg");
  EXPECT_EQ(writer.bytes_written(), made);
  EXPECT_EQ(draw(writer, {&gray}), "Im_2.bmp");
  EXPECT_EQ(draw(writer, {&blank_jpeg}), "Im_3.jpg");
  EXPECT_EQ(draw(writer, {&gray}), "Im_4.bmp");
  EXPECT_EQ(draw(writer, {&blank_jpeg}), "Im_5.jpg");
  EXPECT_EQ(writer.bytes_written(), made + 2 * kJpeg.size() + 2 * 1086);
  EXPECT_EQ(dir.read("Im_5.jpg"), kJpeg);
  EXPECT_EQ(dir.read("Im_4.bmp"), dir.read("Im_2.bmp"));

  // Other inputs are another export: decoded afresh, paid for afresh.
  const std::uint64_t before = writer.bytes_written();
  EXPECT_EQ(draw(writer, {&gray, {4, 1}}), "Im_6.bmp");
  EXPECT_EQ(draw(writer, {&gray, {2, 2}, 8, {"G"}}), "Im_7.bmp");
  EXPECT_EQ(draw(writer, {&gray, {2, 2}, 1}), "<decode error: decoded data exceeds expected size "
                                             "(4 > 2)>");
  EXPECT_EQ(writer.bytes_written(), before + 1082 + 1086 + 4);
  EXPECT_NE(dir.read("Im_6.bmp"), dir.read("Im_2.bmp"));

  // A file that is gone, or changed since, is not copied: the stream is exported afresh.
  std::filesystem::remove(dir.path() / "Im_1.jpg");
  EXPECT_EQ(draw(writer, {&blank_jpeg}), "Im_8.jpg");
  EXPECT_EQ(dir.read("Im_8.jpg"), kJpeg);
  {
    std::ofstream changed(dir.path() / "Im_2.bmp", std::ios::binary | std::ios::trunc);
    changed << "not the bitmap";
  }
  EXPECT_EQ(draw(writer, {&gray}), "Im_9.bmp");
  EXPECT_EQ(dir.read("Im_9.bmp"), dir.read("Im_4.bmp"));
  // The new files are the ones remembered now.
  const std::uint64_t paid = writer.bytes_written();
  EXPECT_EQ(draw(writer, {&blank_jpeg}), "Im_10.jpg");
  EXPECT_EQ(writer.bytes_written(), paid + kJpeg.size());
}

TEST(ExportMemo, AFailureIsGivenAgainAtOnce) {
  // 13 bytes for a 2 x 2 gray image, and data that does not inflate.
  const PDFStream too_long = object(5, "<< /Filter /FlateDecode >>",
                                    zlib_compress("abcdefghijklm"));
  const PDFStream broken = object(6, "<< /Filter [/FlateDecode /DCTDecode] >>", "junk");
  const PDFStream gray = object(7, "<< >>", "wxyz");
  TempDir dir;
  ImageWriter writer = writer_in(dir, limits::kImageExportMemoEntries);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draw(writer, {&too_long}),
              "<decode error: decoded data exceeds expected size (13 > 4)>");
    EXPECT_EQ(draw(writer, {&broken}), "<decode error: FlateDecode error: incorrect header check>");
    // Paid for once.
    EXPECT_EQ(writer.bytes_written(), 13u);
  }
  EXPECT_EQ(writer.seq(), 0u);
  EXPECT_EQ(draw(writer, {&gray}), "Im_1.bmp");

  // A file that could not be written is tried again: the directory may be writable next time.
  TempDir gone;
  ImageWriter lost = writer_in(gone, limits::kImageExportMemoEntries);
  std::filesystem::remove(gone.path());
  EXPECT_EQ(draw(lost, {&gray}).substr(0, 10), "<io error:");
  std::filesystem::create_directory(gone.path());
  EXPECT_EQ(draw(lost, {&gray}), "Im_2.bmp");
  EXPECT_EQ(gone.read("Im_2.bmp"), dir.read("Im_1.bmp"));
}

// Only streams of a document are remembered (a stream without an object number is an inline
// image, or one a caller made): each of their draws is decoded and paid for.
TEST(ExportMemo, StreamsWithoutAnObjectAreNotRemembered) {
  const PDFStream inline_image =
      stream_of("<< /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode] >>", kBlankJpeg);
  const std::uint64_t made = 100'000 + 2 * kJpeg.size() + 1;
  TempDir dir;
  ImageWriter writer = writer_in(dir, limits::kImageExportMemoEntries, 3 * made);
  EXPECT_EQ(draw(writer, {&inline_image}), "Im_1.jpg");
  EXPECT_EQ(draw(writer, {&inline_image}), "Im_2.jpg");
  EXPECT_EQ(draw(writer, {&inline_image}), "Im_3.jpg");
  EXPECT_EQ(writer.bytes_written(), 3 * made);
  EXPECT_EQ(draw(writer, {&inline_image}), "<invalid argument: image export budget of " +
                                               std::to_string(3 * made) + " bytes used up>");
}

// The same draws give the same files, named and numbered alike, whatever the writer remembers.
TEST(ExportMemo, TheSameFilesWithoutTheMemo) {
  const PDFStream jpeg = object(5, "<< /Filter [/FlateDecode /ASCIIHexDecode /DCTDecode] >>",
                                kBlankJpeg);
  const PDFStream gray = object(6, "<< /Filter /FlateDecode >>", zlib_compress("wxyz"));
  const PDFStream fax = object(7, "<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 4 "
                                  ">> >>", testing::pack_bits("001 00110101 010 1 111"));
  const PDFStream failing = object(8, "<< /Filter /FlateDecode >>", "junk");
  const PDFStream loose = stream_of("<< >>", "abcd");
  const std::vector<Draw> draws = {
      {&jpeg},         {&gray},   {&fax, {4, 2}, 1}, {&jpeg},  {&failing}, {&gray, {4, 1}},
      {&fax, {4, 2}, 1}, {&loose}, {&gray},          {&failing}, {&jpeg},  {&fax, {4, 1}, 1},
  };
  std::map<std::string, std::string> expected;
  std::vector<std::string> expected_names;
  for (const std::size_t entries : {limits::kImageExportMemoEntries, std::size_t{1},
                                    std::size_t{0}}) {
    TempDir dir;
    ImageWriter writer = writer_in(dir, entries);
    std::vector<std::string> names;
    for (const Draw& d : draws) names.push_back(draw(writer, d));
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.names()) files[name] = dir.read(name);
    if (expected.empty()) {
      expected = files;
      expected_names = names;
      EXPECT_EQ(files.size(), 10u);
      continue;
    }
    EXPECT_EQ(names, expected_names) << entries << " entries";
    EXPECT_EQ(files, expected) << entries << " entries";
  }
}

TEST(ExportMemo, TheLeastRecentlyUsedGoesFirst) {
  const auto key = [](std::uint32_t objid) {
    return ExportKey{objid, 0, 2, 2, 8, {"DeviceGray"}};
  };
  ExportMemo memo(2);
  memo.put(key(1), ExportRecord{"a", ".bmp", {}, std::nullopt});
  memo.put(key(2), ExportRecord{"b", ".bmp", {}, std::nullopt});
  ASSERT_NE(memo.find(key(1)), nullptr);  // 1 is now the most recent
  memo.put(key(3), ExportRecord{"c", ".bmp", {}, std::nullopt});
  EXPECT_EQ(memo.size(), 2u);
  EXPECT_EQ(memo.find(key(2)), nullptr);
  ASSERT_NE(memo.find(key(1)), nullptr);
  EXPECT_EQ(memo.find(key(1))->file, "a");
  EXPECT_EQ(memo.find(key(3))->file, "c");
  // The same key with other inputs is another entry.
  ExportKey other = key(3);
  other.colorspace = {"DeviceRGB"};
  EXPECT_EQ(memo.find(other), nullptr);
  memo.forget(key(3));
  EXPECT_EQ(memo.find(key(3)), nullptr);

  ExportMemo none(0);
  none.put(key(1), ExportRecord{"a", ".bmp", {}, std::nullopt});
  EXPECT_EQ(none.find(key(1)), nullptr);
}

}  // namespace
}  // namespace veltrin
