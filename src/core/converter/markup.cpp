#include "core/converter/markup.hpp"

#include "core/utils/text.hpp"

namespace veltrin {

namespace {

// Bytes of the character at text[i] when it lies outside XML's Char production, else 0; `next`
// is moved past the character either way. An invalid UTF-8 sequence counts as one such
// character, as wide as a lenient decoder's replacement unit.
std::size_t illegal_at(std::string_view text, std::size_t i, std::size_t& next) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    next = i + 1;
    return is_stripped_control(text[i]) ? 1 : 0;
  }
  next = i;
  const std::int32_t cp = decode_utf8_at(text, next);
  return cp < 0 || cp == 0xFFFE || cp == 0xFFFF ? next - i : 0;
}

}  // namespace

std::string_view xml_chars(std::string_view text, IllegalChars what, std::string& scratch) {
  std::size_t i = 0;
  std::size_t next = 0;
  while (i < text.size() && illegal_at(text, i, next) == 0) i = next;
  if (i == text.size()) return text;
  scratch.assign(text.substr(0, i));
  while (i < text.size()) {
    if (illegal_at(text, i, next) == 0) {
      scratch.append(text.substr(i, next - i));
    } else if (what == IllegalChars::Replace) {
      scratch += "\xEF\xBF\xBD";
    }
    i = next;
  }
  return scratch;
}

}  // namespace veltrin
