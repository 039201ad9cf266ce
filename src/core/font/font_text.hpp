// Small text helpers shared by the glyph list, the ToUnicode parser and the TrueType reader:
// scalar-value tests, unsigned numbers written in text, and white space as Unicode defines it
// (the text these readers see is UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

// A Unicode scalar value: at most U+10FFFF and not a surrogate.
constexpr bool is_scalar_value(std::uint32_t cp) {
  return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The UTF-8 text of one scalar value.
std::string char_text(char32_t cp);

// An unsigned 32-bit number in base 10 or 16: digits only (either case for hexadecimal), one
// optional leading "+", nothing else, no value above 2^32 - 1.
std::optional<std::uint32_t> parse_unsigned(std::string_view text, int base);

// The byte length of the Unicode white-space character starting at `pos` (0 when there is none
// there). Invalid UTF-8 is never white space.
std::size_t white_space_at(std::string_view text, std::size_t pos);

// The text without its leading and trailing Unicode white space.
std::string_view trim_white(std::string_view text);

}  // namespace veltrin
