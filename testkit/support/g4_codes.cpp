#include "g4_codes.hpp"

#include <iterator>
#include <span>
#include <string_view>

#include "codec_encoders.hpp"
#include "core/codec/ccitt_parser.hpp"
#include "core/codec/ccitt_tables.hpp"

namespace veltrin::testing {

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
