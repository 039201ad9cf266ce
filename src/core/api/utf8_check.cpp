/*
 * Each byte below 0x80 passes alone; any other byte must start a sequence that lead_of accepts,
 * and each of its following bytes is checked against the range for its place. The first failure is
 * turned into text by message: with a length it names the bytes that could still have begun a
 * valid sequence, and without one it reports that the data ended inside a sequence.
 */
#include "core/api/utf8_check.hpp"

#include <cstddef>
#include <cstdint>

#include "core/utils/numfmt.hpp"

namespace veltrin {
namespace {

// The allowed range of the second byte after a lead byte, and the sequence length; length 0
// for a byte that cannot lead.
struct Lead {
  std::size_t length = 0;
  std::uint8_t second_lo = 0x80;
  std::uint8_t second_hi = 0xBF;
};

// The narrow second-byte ranges exclude overlong forms (E0, F0), surrogates (ED) and code points
// above U+10FFFF (F4); C0, C1, F5 to FF and every continuation byte give length 0.
Lead lead_of(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

std::string message(std::optional<std::size_t> length, std::size_t index) {
  std::string out;
  if (length) {
    out = "invalid utf-8 sequence of ";
    append_int(out, static_cast<std::int64_t>(*length));
    out += " bytes from index ";
  } else {
    out = "incomplete utf-8 byte sequence from index ";
  }
  append_int(out, static_cast<std::int64_t>(index));
  return out;
}

}  // namespace

std::optional<std::string> utf8_error(ByteView bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    const Lead lead = lead_of(b);
    if (lead.length == 0) return message(1, i);
    for (std::size_t k = 1; k < lead.length; ++k) {
      // Running out of data is only reported when every byte present so far was valid, because a
      // bad byte returns earlier.
      if (i + k >= n) return message(std::nullopt, i);
      const std::uint8_t c = bytes[i + k];
      const std::uint8_t lo = k == 1 ? lead.second_lo : 0x80;
      const std::uint8_t hi = k == 1 ? lead.second_hi : 0xBF;
      // k counts the lead byte and the continuation bytes already accepted: for E0 A0 41 the check
      // fails at k = 2, giving "sequence of 2 bytes".
      if (c < lo || c > hi) return message(k, i);
    }
    i += lead.length;
  }
  return std::nullopt;
}

}  // namespace veltrin
