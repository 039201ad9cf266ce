// Unicode character properties that text analysis asks about, from ICU's tables.
#pragma once

#include <string_view>

namespace veltrin {

// The White_Space property (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). U+200B and U+FEFF are not white space.
bool is_white_space(char32_t c);

// Whether every character of the UTF-8 text is white space; true for the empty text. A byte
// that does not start a well-formed character is not white space.
bool is_all_white_space(std::string_view text);

// The Alphabetic property: letters of every script, and marks and signs that behave as letters.
// Digits and punctuation are not alphabetic.
bool is_alphabetic(char32_t c);

}  // namespace veltrin
