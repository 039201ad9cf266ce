// Throughput of the stream decoders on 16 MiB of decoded data each (encoded by the test
// encoders), and of group 4 decoding of a 2600-pixel-wide image, by the Python decoder classes'
// parser and by image export, of image export's fax decoding of rows coded far wider than the
// image, and of its codes per second on busy rows: rows of alternating pixels 2^20 wide (a
// horizontal code a pixel pair, then V0 codes a pixel), and dithered scans (random pixels).
//
//   build/bench/codec_bench [MiB]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/codec/ascii85.hpp"
#include "core/codec/asciihex.hpp"
#include "core/codec/ccitt_decoder.hpp"
#include "core/codec/lzw.hpp"
#include "core/codec/runlength.hpp"
#include "core/image/fax_image.hpp"
#include "core/limits.hpp"
#include "support/codec_encoders.hpp"
#include "support/g4_codes.hpp"

namespace {

using namespace veltrin;

template <typename F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Text-like data: words from a small vocabulary, so LZW and RunLength see realistic runs.
std::string sample(std::size_t size) {
  static const char* words[] = {"BT ", "ET ", "/F1 ", "12 ", "Tf ", "(Hello) ", "Tj ", "0 0 1 rg ",
                                "72.5 ", "712 ", "Td ", "q ", "Q ", "re ", "f\n", "    "};
  std::string out;
  std::uint32_t x = 7;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    out += words[(x >> 16) % 16];
  }
  out.resize(size);
  return out;
}

void report(const char* what, std::size_t in, std::size_t out, double secs) {
  std::printf("%-22s %8.1f MiB/s out  (%zu bytes in, %zu out)\n", what,
              double(out) / secs / (1 << 20), in, out);
}

template <typename Decode>
void run(const char* what, const std::string& encoded, Decode decode) {
  std::size_t out = 0;
  const double secs = seconds([&] { out = decode(as_bytes(encoded))->size(); });
  report(what, encoded.size(), out, secs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::size_t(std::atoi(argv[1])) : 16;
  const std::string plain = sample(mib << 20);

  const std::string a85 = testing::ascii85_encode(plain);
  std::string a85_spaced;
  for (std::size_t i = 0; i < a85.size(); i += 64) a85_spaced += a85.substr(i, 64) + "\n";
  run("ascii85", a85, [](ByteView d) { return ascii85decode(d); });
  run("ascii85 (lines of 64)", a85_spaced, [](ByteView d) { return ascii85decode(d); });

  const std::string hex = testing::asciihex_encode(plain);
  std::string hex_spaced;
  for (std::size_t i = 0; i < hex.size(); i += 2) hex_spaced += hex.substr(i, 2) + " ";
  run("asciihex", hex, [](ByteView d) { return asciihexdecode(d); });
  run("asciihex (spaced)", hex_spaced, [](ByteView d) { return asciihexdecode(d); });

  run("runlength", testing::runlength_encode(plain), [](ByteView d) { return rldecode(d); });
  run("lzw", testing::lzw_encode(plain), [](ByteView d) { return lzwdecode(d); });

  // Group 4: rows of short runs shifted a little from row to row, the common case of text.
  testing::BitWriter bits;
  const std::size_t width = 2600, rows = 4000;
  bits.put_bits("001 0111 11");  // first row: horizontal white 2, black 2
  for (std::size_t r = 1; r < rows; ++r) {
    for (int k = 0; k < 40; ++k) bits.put_bits(k % 3 == 0 ? "011" : k % 3 == 1 ? "010" : "1");
  }
  const std::string g4 = bits.finish();
  std::size_t out = 0;
  const double secs = seconds([&] {
    CCITTFaxDecoder d(width, false, false);
    d.feedbytes(as_bytes(g4));
    out = d.close().size();
  });
  report("ccitt g4", g4.size(), out, secs);

  // The same rows as image export decodes them (lines kept as their changes), then rows coded
  // far wider than a small image: one row a coded bit, 2^20 pixels wide, for 2,048 rows of one
  // pixel, and for one row drawn 10,000 times.
  FaxParams params;
  params.k = -1;
  params.columns = std::int64_t(width);
  const auto lines = std::uint32_t(out / ((width + 7) / 8));
  const double export_secs = seconds([&] {
    out = decode_fax_image(as_bytes(g4), params, std::uint32_t(width), lines)->rows.size();
  });
  report("ccitt g4 (export)", g4.size(), out, export_secs);
  params.columns = std::int64_t(limits::kMaxFaxLineWidth);
  const Bytes ones(4096, 0xFF);
  const double column_secs =
      seconds([&] { out = decode_fax_image(ones, params, 1, 2048)->rows.size(); });
  report("g4 2^20 coded, 1 wide", ones.size(), out, column_secs);
  const double draws_secs = seconds([&] {
    for (int i = 0; i < 10'000; ++i) out = decode_fax_image(ones, params, 1, 1)->rows.size();
  });
  std::printf("%-22s %8.3f s for 10,000 draws\n", "g4 2^20 coded, 1 x 1", draws_secs);

  // Busy rows: the best of three decodes, in millions of codes a second.
  const auto codes_per_second = [&](const char* what, const testing::G4Picture& picture,
                                    std::size_t columns, std::size_t rows) {
    params.columns = std::int64_t(columns);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      best = std::min(best, seconds([&] {
        out = decode_fax_image(as_bytes(picture.data), params, std::uint32_t(columns),
                               std::uint32_t(rows))->rows.size();
      }));
    }
    std::printf("%-22s %8.1f M codes/s  (%zu codes, %zu bytes in, %.3f s)\n", what,
                double(picture.codes) / best / 1e6, picture.codes, picture.data.size(), best);
  };
  {
    const std::size_t wide = limits::kMaxFaxLineWidth;
    std::vector<std::vector<bool>> pixels(16, std::vector<bool>(wide));
    for (auto& row : pixels) {
      for (std::size_t x = 1; x < wide; x += 2) row[x] = true;
    }
    codes_per_second("g4 alternating", testing::g4_encode(pixels, wide), wide, pixels.size());
  }
  {
    std::mt19937 rng(2026);
    const std::size_t w = 2480, h = 3508;
    std::vector<std::vector<bool>> pixels(h, std::vector<bool>(w));
    for (auto& row : pixels) {
      for (std::size_t x = 0; x < w; ++x) row[x] = (rng() & 1) != 0;
    }
    codes_per_second("g4 dithered", testing::g4_encode(pixels, w), w, h);
  }
  return 0;
}
