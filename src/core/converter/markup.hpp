// Pieces the XML, HTML and hOCR writers share: removing control characters from text and
// writing a coordinate as the integer the documents use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/utils/numfmt.hpp"
#include "core/utils/saturate.hpp"

namespace veltrin {

// Whether the byte is a C0 control character other than tab, line feed and carriage return:
// U+0000 to U+0008, U+000B, U+000C and U+000E to U+001F. Such bytes never occur inside a
// multi-byte UTF-8 sequence, so removing them byte by byte removes exactly those characters.
constexpr bool is_stripped_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// The text without those control characters: the text itself when it has none, else the
// remainder built in `scratch`.
std::string_view strip_control(std::string_view text, std::string& scratch);

// The value truncated toward zero into a signed 32-bit integer (saturating, NaN giving 0), in
// decimal.
inline void append_trunc_int(std::string& out, double value) {
  append_int(out, saturating_cast<std::int32_t>(value));
}

// A counter that wraps at the 32-bit limits instead of overflowing.
inline std::int32_t wrapping_increment(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1U);
}

}  // namespace veltrin
