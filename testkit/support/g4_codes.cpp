#include "g4_codes.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "codec_encoders.hpp"
#include "core/codec/ccitt_parser.hpp"
#include "core/codec/ccitt_tables.hpp"

namespace veltrin::testing {

namespace {

// The changes of a line: the positions where a pixel differs from the one before it, the pixel
// before the line counting as white. The change at index k turns the line black when k is even.
std::vector<std::size_t> changes_of(const std::vector<bool>& line) {
  std::vector<std::size_t> out;
  for (std::size_t x = 0; x < line.size(); ++x) {
    if (line[x] != (x == 0 ? false : line[x - 1])) out.push_back(x);
  }
  return out;
}

// The first change at or after `from` that turns the line `black` or white; `width` when there
// is none.
std::size_t next_change(const std::vector<std::size_t>& changes, std::size_t from, bool black,
                        std::size_t width) {
  auto at = std::lower_bound(changes.begin(), changes.end(), from);
  if (at != changes.end() && (at - changes.begin()) % 2 != (black ? 0 : 1)) ++at;
  return at != changes.end() ? *at : width;
}

void put_run(BitWriter& out, std::size_t run, bool black) {
  const std::span<const ccitt::RunCode> table =
      black ? ccitt::black_run_codes() : ccitt::white_run_codes();
  const auto code_of = [&](std::size_t length) {
    for (const ccitt::RunCode& c : table) {
      if (std::size_t(c.run) == length) return c.code;
    }
    return "";
  };
  for (; run >= 2560; run -= 2560) out.put_bits(code_of(2560));
  if (run >= 64) out.put_bits(code_of(run / 64 * 64));
  out.put_bits(code_of(run % 64));
}

}  // namespace

G4Picture g4_encode(const std::vector<std::vector<bool>>& rows, std::size_t width) {
  static const char* const kVertical[] = {"0000010", "000010", "010", "1", "011", "000011",
                                          "0000011"};
  BitWriter out;
  G4Picture picture;
  std::vector<std::size_t> ref;  // the white line before the first
  for (const std::vector<bool>& pixels : rows) {
    const std::vector<std::size_t> line = changes_of(pixels);
    std::size_t a0 = 0;
    bool start = true;   // a0 is the imaginary pixel before the line
    bool color = false;  // a0's colour, true for black: white at the start
    while (start || a0 < width) {
      const std::size_t from = start ? 0 : a0 + 1;
      const std::size_t a1 = next_change(line, from, !color, width);
      const std::size_t b1 = next_change(ref, from, !color, width);
      const std::size_t b2 = b1 < width ? next_change(ref, b1 + 1, color, width) : width;
      ++picture.codes;
      if (b2 < a1) {
        out.put_bits("0001");
        a0 = b2;
      } else if (a1 + 3 >= b1 && a1 <= b1 + 3) {
        out.put_bits(kVertical[a1 + 3 - b1]);
        a0 = a1;
        color = !color;
      } else {
        const std::size_t a2 = a1 < width ? next_change(line, a1 + 1, color, width) : width;
        out.put_bits("001");
        put_run(out, a1 - (start ? 0 : a0), color);
        put_run(out, a2 - a1, !color);
        a0 = a2;
      }
      start = false;
    }
    ref = line;
  }
  picture.data = out.finish();
  return picture;
}

std::string random_g4_codes(std::mt19937& rng, std::size_t codes, std::size_t width) {
  static const char* const kModes[] = {"1",      "011",     "010",     "000011",    "000010",
                                       "0000011", "0000010", "0001"};
  static const char* const kUncompressed[] = {"1", "01", "001", "0001", "00001", "000001"};
  static const char* const kLeaveUncompressed[] = {
      "00000011",   "00000010",   "000000011",   "000000010",
      "0000000011", "0000000010", "00000000011", "00000000010"};
  const auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
  std::string bits;
  // Fed the whole bytes so far; a copy of it takes the bits of the last byte too (padded with
  // zero bits, which complete no code in any tree) to tell the state.
  CCITTG4Parser tracker(width, false);
  std::size_t fed = 0;
  for (std::size_t i = 0; i < codes; ++i) {
    const std::size_t whole = bits.size() / 8 * 8;
    tracker.feedbytes(as_bytes(pack_bits(std::string_view(bits).substr(fed, whole - fed))));
    fed = whole;
    CCITTG4Parser now = tracker;
    now.feedbytes(as_bytes(pack_bits(std::string_view(bits).substr(fed))));
    (void)now.take_completed_lines();

    if (pick(2 * codes) == 0) {
      bits += pick(2) == 0 ? "0000001000"                 // extension 1: never acted on
                           : "000000000001000000000001";  // end of block
    } else if (pick(100) < 4) {
      for (std::size_t m = 1 + pick(12); m > 0; --m) bits += char('0' + pick(2));
    } else if (now.state() == CCITTG4Parser::ParseState::Horiz1 ||
               now.state() == CCITTG4Parser::ParseState::Horiz2) {
      const std::span<const ccitt::RunCode> table =
          now.color() == 1 ? ccitt::white_run_codes() : ccitt::black_run_codes();
      // Terminating codes come first in the tables, the 40 make-up codes last.
      bits += table[pick(4) == 0 ? 64 + pick(40) : pick(64)].code;
    } else if (now.state() == CCITTG4Parser::ParseState::Uncompressed) {
      bits += pick(4) == 0 ? kLeaveUncompressed[pick(std::size(kLeaveUncompressed))]
                           : kUncompressed[pick(std::size(kUncompressed))];
    } else {
      const std::size_t kind = pick(100);
      bits += kind < 70   ? kModes[pick(std::size(kModes))]
              : kind < 95 ? "001"
              : kind < 99 ? "0000001111"  // uncompressed mode
                          : "0000001110";  // extension 7: waits for a 1 bit
    }
  }
  return bits;
}

}  // namespace veltrin::testing
