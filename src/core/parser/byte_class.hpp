// Byte classes of PDF syntax, shared by the object tokenizer and the content lexer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrin::syntax {

enum : std::uint8_t {
  kWhite = 1,       // NUL, TAB, LF, FF, CR, space (not VT)
  kDelim = 2,       // whitespace and % ( ) / < > [ ] { }: the bytes that end a word
  kDigit = 4,
  kHexDigit = 8,
  kStringSpecial = 16,  // ( ) and backslash: the bytes a literal string must look at
};

inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> c{};
  for (unsigned char b : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) c[b] |= kWhite | kDelim;
  for (unsigned char b : std::string_view("%()/<>[]{}")) c[b] |= kDelim;
  for (unsigned char b : std::string_view("()\\")) c[b] |= kStringSpecial;
  for (int b = '0'; b <= '9'; ++b) c[b] |= kDigit | kHexDigit;
  for (int b = 'a'; b <= 'f'; ++b) c[b] |= kHexDigit;
  for (int b = 'A'; b <= 'F'; ++b) c[b] |= kHexDigit;
  return c;
}();

inline bool is_white(std::uint8_t b) { return kByteClass[b] & kWhite; }
inline bool is_delim(std::uint8_t b) { return kByteClass[b] & kDelim; }
inline bool is_digit(std::uint8_t b) { return kByteClass[b] & kDigit; }
inline bool is_hex(std::uint8_t b) { return kByteClass[b] & kHexDigit; }
inline bool is_string_special(std::uint8_t b) { return kByteClass[b] & kStringSpecial; }
inline bool is_octal(std::uint8_t b) { return b >= '0' && b <= '7'; }
// The value of a hex digit.
inline std::uint8_t hex_value(std::uint8_t b) {
  return static_cast<std::uint8_t>(b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10);
}

// The byte a backslash and `e` stand for in a literal string, for the five letter escapes.
inline std::optional<std::uint8_t> letter_escape(std::uint8_t e) {
  switch (e) {
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'b': return 0x08;
    case 'f': return 0x0C;
    default: return std::nullopt;
  }
}

}  // namespace veltrin::syntax
