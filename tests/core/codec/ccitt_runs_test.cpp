// The Group 4 decoder that keeps lines as their changes against the parser that keeps a value
// per pixel: fed the same bytes in the same pieces, both complete the same lines, at the same
// places, for made-up code streams of every kind, random bytes and hostile data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/codec/ccitt_parser.hpp"
#include "core/codec/ccitt_runs.hpp"
#include "core/limits.hpp"
#include "support/codec_encoders.hpp"
#include "support/g4_codes.hpp"

namespace veltrin {
namespace {

using testing::pack_bits;

// A line of pixel values from its changes, which must be ascending and inside the line.
CCITTLine expand(std::span<const std::uint32_t> changes, std::size_t width) {
  EXPECT_TRUE(std::adjacent_find(changes.begin(), changes.end(), std::greater_equal<>()) ==
              changes.end());
  EXPECT_TRUE(changes.empty() || changes.back() < width);
  CCITTLine line(width, 1);
  std::int8_t value = 1;
  std::size_t x = 0;
  for (const std::uint32_t change : changes) {
    std::fill(line.begin() + std::ptrdiff_t(x), line.begin() + std::ptrdiff_t(change), value);
    x = change;
    value = std::int8_t(1 - value);
  }
  std::fill(line.begin() + std::ptrdiff_t(x), line.end(), value);
  return line;
}

// Feeds both decoders `data` in pieces of the given sizes (the last piece takes the rest) and
// checks, after every piece, the lines completed and where each decoder stands, the line it is
// decoding included. Returns the lines completed.
std::uint64_t check_same(ByteView data, std::size_t width, bool bytealign,
                         const std::vector<std::size_t>& pieces, const std::string& what) {
  CCITTG4Parser parser(width, bytealign);
  CCITTRunDecoder runs(width, bytealign);
  std::size_t at = 0;
  for (std::size_t p = 0; at < data.size(); ++p) {
    const std::size_t n = p < pieces.size() ? std::min(pieces[p], data.size() - at)
                                            : data.size() - at;
    parser.feedbytes(data.subspan(at, n));
    runs.feedbytes(data.subspan(at, n));
    at += n;
    const std::vector<CompletedLine> lines = parser.take_completed_lines();
    EXPECT_EQ(lines.size(), runs.completed()) << what << ", byte " << at;
    if (lines.size() != runs.completed()) return 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Compared as a whole only when they differ, so a wide line costs one comparison.
      const CCITTLine got = expand(runs.completed_line(i), width);
      if (got != lines[i].bits) {
        const auto diff = std::mismatch(got.begin(), got.end(), lines[i].bits.begin());
        ADD_FAILURE() << what << ": line " << lines[i].y << " differs at pixel "
                      << (diff.first - got.begin());
        return 0;
      }
    }
    runs.clear_completed();
    EXPECT_EQ(parser.y(), runs.y()) << what;
    EXPECT_EQ(parser.curpos(), runs.curpos()) << what << ", byte " << at;
    // The line being decoded too, but for the widest lines, where that costs a megabyte a piece.
    if (width <= 65536) {
      EXPECT_TRUE(parser.curline() == expand(runs.current_line(), width))
          << what << ", byte " << at;
    }
    EXPECT_EQ(parser.color(), runs.color()) << what << ", byte " << at;
    EXPECT_EQ(parser.state(), runs.state()) << what << ", byte " << at;
    if (parser.curpos() != runs.curpos()) return 0;
  }
  return runs.y();
}

// Pieces of 1 to `most` bytes: a decoder reads whole codes only where a piece holds enough of
// them, and walks the others bit by bit, so short pieces try both and codes split between them.
std::vector<std::size_t> random_pieces(std::mt19937& rng, std::size_t size,
                                       std::size_t most = 9) {
  std::vector<std::size_t> pieces;
  for (std::size_t total = 0; total < size;) {
    pieces.push_back(1 + rng() % most);
    total += pieces.back();
  }
  return pieces;
}

TEST(CcittRuns, SameLinesAsTheParserForMadeUpCodes) {
  const std::size_t widths[] = {1, 2, 3, 7, 8, 9, 13, 31, 64, 100, 1728, 2600};
  std::uint64_t lines = 0;
  for (const std::size_t width : widths) {
    for (int seed = 0; seed < 24; ++seed) {
      std::mt19937 rng(std::uint32_t(seed * 7919 + width));
      const std::string data =
          pack_bits(testing::random_g4_codes(rng, width < 100 ? 600 : 3000, width));
      for (const bool bytealign : {false, true}) {
        const std::string what = "width " + std::to_string(width) + ", seed " +
                                 std::to_string(seed) + (bytealign ? ", aligned" : "");
        lines += check_same(as_bytes(data), width, bytealign,
                            random_pieces(rng, data.size()), what);
        check_same(as_bytes(data), width, bytealign, {}, what + ", at once");
        if (HasFailure()) return;
      }
    }
  }
  // The streams complete lines, not only stray codes.
  EXPECT_GT(lines, 15000u);
}

// Pictures as an encoder codes them: dithered (every code kind, short runs), sparse like text
// (long white runs, V0 codes in rows), alternating pixels (runs of V0 codes a whole row long),
// rows repeated, and runs past the longest make-up code. The parser's lines are the pictures.
TEST(CcittRuns, SameLinesAsTheParserForEncodedPictures) {
  std::mt19937 rng(2026);
  struct Case {
    const char* what;
    std::size_t width, height;
    std::function<bool(std::size_t x, std::size_t y)> black;
  };
  const auto random = [&](double p) {
    return [&rng, p](std::size_t, std::size_t) { return rng() < p * 4294967296.0; };
  };
  const Case cases[] = {
      {"dithered", 333, 40, random(0.5)},
      {"dithered, one pixel wide", 1, 50, random(0.5)},
      {"sparse", 1728, 30, random(0.03)},
      {"alternating pixels", 2600, 6, [](std::size_t x, std::size_t) { return x % 2 == 1; }},
      {"alternating rows", 64, 12, [](std::size_t, std::size_t y) { return y % 2 == 1; }},
      {"stripes that drift", 900, 20,
       [](std::size_t x, std::size_t y) { return (x + y / 3) % 7 < 3; }},
      {"runs past 2560", 7000, 4,
       [](std::size_t x, std::size_t y) { return (x > 2600 && x < 5800) != (y == 2); }},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<bool>> pixels(c.height, std::vector<bool>(c.width));
    for (std::size_t y = 0; y < c.height; ++y) {
      for (std::size_t x = 0; x < c.width; ++x) pixels[y][x] = c.black(x, y);
    }
    const std::string data = testing::g4_encode(pixels, c.width).data;
    for (const bool whole : {true, false}) {
      const std::string what = std::string(c.what) + (whole ? ", at once" : ", in pieces");
      const std::vector<std::size_t> pieces =
          whole ? std::vector<std::size_t>{} : random_pieces(rng, data.size(), 64);
      ASSERT_EQ(check_same(as_bytes(data), c.width, false, pieces, what), c.height) << what;
    }
    CCITTG4Parser parser(c.width, false);
    parser.feedbytes(as_bytes(data));
    const std::vector<CompletedLine> lines = parser.take_completed_lines();
    ASSERT_EQ(lines.size(), c.height) << c.what;
    for (std::size_t y = 0; y < c.height; ++y) {
      CCITTLine expected(c.width);
      for (std::size_t x = 0; x < c.width; ++x) expected[x] = pixels[y][x] ? 0 : 1;
      ASSERT_TRUE(lines[y].bits == expected) << c.what << ", row " << y;
    }
  }
}

TEST(CcittRuns, SameLinesAsTheParserForRandomBytes) {
  std::mt19937 rng(51);
  for (int i = 0; i < 400; ++i) {
    const std::size_t width = 1 + rng() % (i % 4 == 0 ? 4000 : 40);
    std::string data(1 + rng() % 300, '\0');
    for (char& c : data) c = char(rng() % 256);
    check_same(as_bytes(data), width, i % 2 == 1, random_pieces(rng, data.size()),
               "random bytes " + std::to_string(i));
    check_same(as_bytes(data), width, i % 2 == 1, {}, "random bytes at once " + std::to_string(i));
    if (HasFailure()) return;
  }
}

TEST(CcittRuns, SameLinesAsTheParserForHostileData) {
  const std::size_t widest = limits::kMaxFaxLineWidth;
  // A reference line of alternating pixels, then a line coded with vertical codes that walk
  // a0 back and forth across it (V-3, V+2, V-2, ...), rewriting pixels already written.
  std::string zigzag;
  for (int i = 0; i < 500; ++i) zigzag += "001 000111 010";  // white 1, black 1
  zigzag += "1";  // the rest of the line white
  for (int i = 0; i < 2000; ++i) {
    zigzag += i % 3 == 0 ? "0000010" : i % 3 == 1 ? "000011" : "000010";
  }
  // Horizontal runs far past the line's end, pass codes at the end of a line.
  std::string long_runs = "001";
  for (int i = 0; i < 20; ++i) long_runs += "000000011111";  // white make-up 2560
  long_runs += "00110101 0000110111";  // white 0, black 0
  long_runs += "0001 0001 1 0001 011 1";
  // Uncompressed mode that completes one-pixel lines digit by digit, then leaves with a colour.
  const std::string uncompressed =
      "0000001111 000001 000001 1 00000010 1 1 0000001111 0001 000000011";
  const std::string eofb = "1 011 000000000001000000000001 1 1 1";
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::size_t> widths;
  };
  const Case cases[] = {
      {"all one bits: a line a bit", std::string(32, '\xFF'), {1, 5, 1728}},
      // The parser's lines of the widest coding cost a megabyte each: fewer of them.
      {"all one bits, widest", std::string(3, '\xFF'), {widest}},
      {"all zero bits", std::string(32, '\0'), {1, 1728, widest}},
      {"a0 walked back and forth", pack_bits(zigzag), {1000, 1001, 1003, 4096, widest}},
      {"runs past the line's end", pack_bits(long_runs), {1, 64, 2560, 51200, widest}},
      {"uncompressed mode", pack_bits(uncompressed), {1, 2, 3, 8, widest}},
      {"codes after the end of block", pack_bits(eofb), {1, 4, widest}},
  };
  for (const Case& c : cases) {
    for (const std::size_t width : c.widths) {
      for (const bool bytealign : {false, true}) {
        const std::string what = std::string(c.what) + ", width " + std::to_string(width) +
                                 (bytealign ? ", aligned" : "");
        // A byte at a time, and all at once.
        check_same(as_bytes(c.data), width, bytealign,
                   std::vector<std::size_t>(c.data.size(), 1), what);
        check_same(as_bytes(c.data), width, bytealign, {}, what + ", at once");
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace veltrin
