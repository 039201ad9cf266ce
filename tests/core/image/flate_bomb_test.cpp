// A gigabyte of zeros in a megabyte of Flate data, declared as an image of one megabyte: the
// export fails without the process ever holding much more than the compressed data.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "core/image/image_writer.hpp"
#include "image_support.hpp"

namespace veltrin {
namespace {

using testing::TempDir;

constexpr std::uint64_t kZeros = std::uint64_t{1} << 30;

std::string zeros_bomb() { return testing::zlib_zeros(kZeros); }

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
std::optional<long> status_kb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return std::nullopt;
}

// Sets the peak resident size back to the current one, so that the next peak is this test's.
bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

TEST(FlateBomb, FailsWithinTheExpectedSize) {
  const std::string bomb = zeros_bomb();
  ASSERT_LT(bomb.size(), 2u << 20);
  {
    // The stream is what it says: it inflates to exactly kZeros zero bytes.
    z_stream z{};
    inflateInit(&z);
    std::string piece(1 << 16, '\x01');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bomb.data()));
    z.avail_in = static_cast<uInt>(bomb.size());
    std::uint64_t total = 0;
    int rc = Z_OK;
    bool all_zero = true;
    while (rc == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(piece.data());
      z.avail_out = static_cast<uInt>(piece.size());
      rc = inflate(&z, Z_NO_FLUSH);
      const std::size_t n = piece.size() - z.avail_out;
      all_zero = all_zero && piece.find_first_not_of('\0') >= n;
      total += n;
    }
    inflateEnd(&z);
    ASSERT_EQ(rc, Z_STREAM_END);
    ASSERT_EQ(total, kZeros);
    ASSERT_TRUE(all_zero);
  }

  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path());
  ASSERT_TRUE(writer);
  const PDFStream stream = testing::stream_of("<< /Filter /FlateDecode >>", bomb);
  const std::vector<std::string_view> gray{"DeviceGray"};

  const bool reset = reset_peak();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const std::optional<long> rss_before = status_kb("VmRSS:");

  // 1,024 x 1,024 gray pixels: one megabyte.
  Result<std::string> out = writer->export_image("Im0", stream, {1024, 1024}, 8, gray);

  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(),
            "decode error: decoded data exceeds expected size (1056768 > 1048576)");
  EXPECT_TRUE(dir.names().empty());

  // The peak since the reset, over the resident size before the export; without a reset the
  // process's maximum resident size itself, which then must not have grown by as much.
  const long limit_kb = 16 * 1024;
  if (reset) {
    const std::optional<long> peak = status_kb("VmHWM:");
    ASSERT_TRUE(peak && rss_before);
    EXPECT_LT(*peak - *rss_before, limit_kb);
    RecordProperty("peak_growth_kb", std::to_string(*peak - *rss_before));
  } else {
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, limit_kb);
  }
  EXPECT_LT(after.ru_maxrss, before.ru_maxrss + limit_kb);
}

// In front of a JPEG nothing tells the size of the data but the decoded-size ceiling: the bomb
// inflates up to it and fails. What each failure decoded counts against the byte budget, and no
// decoding goes past what the budget has left, so a stream without an object to remember (an
// inline image, say) drawn again and again is decoded only until the budget is spent.
TEST(FlateBomb, RepeatedFailuresSpendTheBudget) {
  const PDFStream stream =
      testing::stream_of("<< /Filter [/FlateDecode /DCTDecode] >>", zeros_bomb());
  const std::vector<std::string_view> rgb{"DeviceRGB"};
  TempDir dir;
  Result<ImageWriter> writer = ImageWriter::create(dir.path(), 3 * IMAGE_DECODE_CAP);
  ASSERT_TRUE(writer);
  const std::string decode_error = "decode error: decoded data exceeds expected size (" +
                                   std::to_string(IMAGE_DECODE_CAP + 8192) + " > " +
                                   std::to_string(IMAGE_DECODE_CAP) + ")";
  for (int draw = 0; draw < 100; ++draw) {
    Result<std::string> out = writer->export_image("Im0", stream, {8, 8}, 8, rgb);
    ASSERT_FALSE(out);
    // Two failures fit the budget; the third is stopped where the budget ends, and spends it.
    EXPECT_EQ(out.error().message(), draw < 2 ? decode_error
                                              : "invalid argument: image export budget of " +
                                                    std::to_string(3 * IMAGE_DECODE_CAP) +
                                                    " bytes used up")
        << "draw " << draw;
  }
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace veltrin
