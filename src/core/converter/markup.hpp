// Pieces the XML, HTML and hOCR writers share: keeping text to the characters XML allows and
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
// multi-byte UTF-8 sequence.
constexpr bool is_stripped_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// What becomes of a character that XML 1.0 does not allow in a document (its Char production
// admits tab, line feed, carriage return, U+0020-U+D7FF, U+E000-U+FFFD and U+10000-U+10FFFF):
// files map glyphs to C0 controls and to U+FFFF, and one such character makes the whole document
// unreadable to an XML parser.
enum class IllegalChars {
  Remove,   // left out
  Replace,  // written as U+FFFD, so that one character still stands for one glyph
};

// The text with every character outside XML's Char production (and every byte sequence that is
// not UTF-8) removed or replaced: the text itself when it has none, else the result built in
// `scratch`. Plain ASCII, most text by far, is passed without a call.
std::string_view xml_chars_checked(std::string_view text, IllegalChars what,
                                   std::string& scratch);
inline std::string_view xml_chars(std::string_view text, IllegalChars what,
                                  std::string& scratch) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x80) return xml_chars_checked(text, what, scratch);
  }
  return text;
}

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
