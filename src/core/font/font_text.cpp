#include "core/font/font_text.hpp"

#include <charconv>

#include "core/utils/text.hpp"

namespace veltrin {

std::string char_text(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

std::optional<std::uint32_t> parse_unsigned(std::string_view text, int base) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars stops at the first character that is not a digit: the whole text must be read.
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::size_t white_space_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  auto byte = [&](std::size_t i) {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
  };
  const unsigned b0 = byte(0);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  if (b0 == 0xC2) return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;  // U+0085, U+00A0
  if (b0 == 0xE1) return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;  // U+1680
  if (b0 == 0xE3) return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;  // U+3000
  if (b0 == 0xE2) {
    const unsigned b1 = byte(1), b2 = byte(2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
      return 3;  // U+2000 to U+200A, U+2028, U+2029, U+202F
    }
    if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  }
  return 0;
}

std::string_view trim_white(std::string_view text) {
  std::size_t start = 0;
  while (std::size_t n = white_space_at(text, start)) start += n;
  // Continuation bytes never start white space, so the end of the last byte that does not start
  // any is the end of the last character that is not white space.
  std::size_t end = start;
  for (std::size_t i = start; i < text.size();) {
    if (std::size_t n = white_space_at(text, i)) {
      i += n;
    } else {
      end = ++i;
    }
  }
  return text.substr(start, end - start);
}

}  // namespace veltrin
