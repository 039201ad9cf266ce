// Text of table cells is laid out and reversed character by character. A character is one
// Unicode scalar value of the UTF-8 text; an ill-formed sequence counts as one character and
// keeps its bytes, so nothing is lost or altered on the way.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/utils/text.hpp"

namespace veltrin::table {

// The characters of the text, in order, each as a view of its bytes.
inline std::vector<std::string_view> utf8_chars(std::string_view text) {
  std::vector<std::string_view> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    decode_utf8_at(text, i);
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

// How many characters the text holds.
inline std::size_t utf8_char_count(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    decode_utf8_at(text, i);
    ++count;
  }
  return count;
}

}  // namespace veltrin::table
