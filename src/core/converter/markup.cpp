#include "core/converter/markup.hpp"

#include <cstdint>
#include <cstring>

#include "core/utils/text.hpp"

namespace veltrin {

namespace {

// Whether the eight bytes at `p` are all ASCII from U+0020 on, every one of which XML allows:
// no byte has its high bit set, and none is below 0x20 (the borrow test is exact once every
// byte is below 0x80).
bool plain_ascii8(const char* p) {
  std::uint64_t x = 0;
  std::memcpy(&x, p, sizeof x);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  return (x & kHighs) == 0 && ((x - kOnes * 0x20) & ~x & kHighs) == 0;
}

// The offset of the first character at or after `from` that lies outside XML's Char production
// (the text's size when there is none) and its length in bytes. An invalid UTF-8 sequence counts
// as one such character, as wide as a lenient decoder's replacement unit.
std::size_t first_illegal(std::string_view text, std::size_t from, std::size_t& len) {
  const std::size_t n = text.size();
  std::size_t i = from;
  while (i < n) {
    if (n - i >= 8 && plain_ascii8(text.data() + i)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (is_stripped_control(text[i])) {
        len = 1;
        return i;
      }
      ++i;
      continue;
    }
    std::size_t next = i;
    const std::int32_t cp = decode_utf8_at(text, next);
    if (cp < 0 || cp == 0xFFFE || cp == 0xFFFF) {
      len = next - i;
      return i;
    }
    i = next;
  }
  len = 0;
  return n;
}

}  // namespace

std::string_view xml_chars_checked(std::string_view text, IllegalChars what,
                                   std::string& scratch) {
  std::size_t len = 0;
  std::size_t at = first_illegal(text, 0, len);
  if (at == text.size()) return text;
  scratch.clear();
  std::size_t from = 0;
  while (at < text.size()) {
    scratch.append(text.substr(from, at - from));
    if (what == IllegalChars::Replace) scratch += "\xEF\xBF\xBD";
    from = at + len;
    at = first_illegal(text, from, len);
  }
  scratch.append(text.substr(from));
  return scratch;
}

}  // namespace veltrin
