/*
 * Turns PDF text strings into UTF-8, escapes text for XML/HTML, shortens it for display and
 * formats numbers as letters or roman numerals. A PDF string goes through either the 256-entry
 * PDFDocEncoding table or the UTF-16BE decoder, and every decoded code point is written by
 * append_utf8. decode_utf8_at walks UTF-8 input one sequence at a time; lossy_utf8 and
 * append_quoted_debug both use it. is_valid_utf8 applies the same lead-byte and second-byte ranges
 * without decoding anything. Character counts for shortening count lead bytes rather than decoded
 * code points.
 */
#include "core/utils/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>

namespace veltrin {
namespace {

// Built at compile time: every byte first maps to itself. Then the runs from 0x18 and 0x80, and
// four single positions, are overwritten with the listed values.
constexpr std::array<char32_t, 256> make_pdfdoc_table() {
  std::array<char32_t, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) table[i] = static_cast<char32_t>(i);
  constexpr char32_t k18[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  for (std::size_t i = 0; i < 8; ++i) table[0x18 + i] = k18[i];
  constexpr char32_t k80[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                              0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                              0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                              0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
  for (std::size_t i = 0; i < 31; ++i) table[0x80 + i] = k80[i];
  table[0x7F] = 0;
  table[0x9F] = 0;
  table[0xA0] = 0x20AC;
  table[0xAD] = 0;
  return table;
}

constexpr std::array<char32_t, 256> kPdfDocEncoding = make_pdfdoc_table();

}  // namespace

std::string decode_utf16be(ByteView bytes, UnpairedSurrogates unpaired) {
  std::string out;
  // Reserves 1.5 output bytes per input byte. A two-byte unit yields at most three UTF-8 bytes,
  // and a four-byte surrogate pair yields four.
  out.reserve(bytes.size() + bytes.size() / 2);
  const std::size_t units = bytes.size() / 2;  // a final odd byte is ignored
  auto unit_at = [&](std::size_t i) -> char32_t {
    // Big-endian: the first byte of each pair is the high half, so bytes 00 41 give 0x0041.
    return static_cast<char32_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit_at(i);
    if (u < 0xD800 || u > 0xDFFF) {
      append_utf8(out, u);
    } else if (u <= 0xDBFF && i + 1 < units && unit_at(i + 1) >= 0xDC00 &&
               unit_at(i + 1) <= 0xDFFF) {
      // Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00));
      // Skips the low surrogate that was just combined.
      ++i;
    } else if (unpaired == UnpairedSurrogates::Replace) {
      // The unit after it is decoded on its own.
      append_utf8(out, 0xFFFD);
    }
  }
  return out;
}

namespace {

bool needs_escape(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// The prefix before `first` holds nothing to escape, so it is copied in one append. Escaping goes
// byte by byte only from `first` on.
void append_escaped_from(std::string& out, std::string_view text, std::size_t first) {
  out.append(text.substr(0, first));
  for (std::size_t i = first; i < text.size(); ++i) {
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#x27;"; break;
      default: out += text[i]; break;
    }
  }
}

// Returns the text's size when no byte needs escaping; enc takes that as its signal to borrow.
std::size_t first_to_escape(std::string_view text) {
  return static_cast<std::size_t>(std::find_if(text.begin(), text.end(), needs_escape) -
                                  text.begin());
}

// Continuation bytes have the form 10xxxxxx. Every other byte starts a character, so counting
// non-continuation bytes counts characters.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the start of character number `n` (the text's size when it has fewer).
std::size_t offset_of_char(std::string_view text, std::uint64_t n) {
  // For bytes C3 A9 21, n = 1 returns 2: byte 0 starts character 0, byte 1 is skipped, and byte 2
  // starts character 1.
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == n) return i;
    ++seen;
  }
  return text.size();
}

std::uint64_t count_chars(std::string_view text) {
  return static_cast<std::uint64_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); }));
}

}  // namespace

// Picks the form by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise
// four. For example, 0xE9 gives C3 A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}


const std::array<char32_t, 256>& pdfdoc_encoding() { return kPdfDocEncoding; }

// The FE FF mark is stripped before decoding. Without the mark, each byte is looked up in the
// table, so any byte sequence decodes.
std::string decode_text(ByteView bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return decode_utf16be(bytes.subspan(2), UnpairedSurrogates::Replace);
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) append_utf8(out, kPdfDocEncoding[b]);
  return out;
}

CowText enc(std::string_view text) {
  const std::size_t first = first_to_escape(text);
  if (first == text.size()) return CowText(text);
  std::string out;
  // The 16 spare bytes are a guess at the growth; each escape adds five bytes over the character
  // it replaces.
  out.reserve(text.size() + 16);
  append_escaped_from(out, text, first);
  return CowText(std::move(out));
}

void append_enc(std::string& out, std::string_view text) {
  append_escaped_from(out, text, first_to_escape(text));
}

// Requires i < text.size(): the lead byte is read without a check.
std::int32_t decode_utf8_at(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Length and the range of the second byte, narrower after E0, ED, F0 and F4 (no overlong
  // forms, surrogates or values beyond U+10FFFF).
  std::size_t len = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  }
  // A bad lead byte, a missing second byte or an out-of-range second byte consumes only the lead
  // byte, so the next byte is tried afresh. E0 80 is an overlong form, because 80 is below A0, and
  // i moves by one.
  if (len == 0 || i + 1 >= text.size() || byte(i + 1) < lo || byte(i + 1) > hi) {
    ++i;
    return -1;
  }
  // The lead byte keeps its low 7 - len bits: 5 for two-byte, 4 for three-byte and 3 for four-byte
  // sequences.
  std::int32_t cp = c & (0xFF >> (len + 1));
  std::size_t j = 1;
  // Stops at the first byte that is not a continuation, or at the end of the text. i moves past
  // the valid prefix only, and a short count gives -1.
  for (; j < len && i + j < text.size() && (byte(i + j) & 0xC0) == 0x80; ++j) {
    cp = (cp << 6) | (byte(i + j) & 0x3F);
  }
  i += j;
  return j == len ? cp : -1;
}

bool is_valid_utf8(ByteView bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The lead at position i needs `extra` bytes after it, so bytes.size() - i must be greater
    // than extra.
    if (bytes.size() - i <= extra) return false;
    if (bytes[i + 1] < lo || bytes[i + 1] > hi) return false;
    for (std::size_t k = 2; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string lossy_utf8(ByteView bytes) {
  const std::string_view text = as_chars(bytes);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size() && static_cast<std::uint8_t>(text[i]) < 0x80) ++i;
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const std::size_t start = i;
    // Each invalid prefix becomes one U+FFFD (EF BF BD). A valid sequence is copied as its
    // original bytes.
    if (decode_utf8_at(text, i) < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

bool is_nonprintable(char32_t cp) {
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:         // Cc
    case U_FORMAT_CHAR:          // Cf
    case U_SURROGATE:            // Cs
    case U_PRIVATE_USE_CHAR:     // Co
    case U_UNASSIGNED:           // Cn (also every value beyond U+10FFFF)
    case U_LINE_SEPARATOR:       // Zl
    case U_PARAGRAPH_SEPARATOR:  // Zp
      return true;
    case U_SPACE_SEPARATOR:      // Zs
      return cp != U' ';
    default:
      return false;
  }
}

void append_quoted_debug(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const std::int32_t cp = decode_utf8_at(text, i);
    // A case ending in `continue` goes straight to the next sequence and never reaches the
    // non-printable test; `break` falls through to it.
    switch (cp) {
      case -1: out += "\xEF\xBF\xBD"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (is_nonprintable(static_cast<char32_t>(cp))) {
      char hex[8];
      auto [end, ec] = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(cp), 16);
      (void)ec;  // six hex digits at most
      out += "\\u{";
      out.append(hex, end);
      out += '}';
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
}

std::string make_compat_str(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

std::string shorten_str(std::string_view text, std::uint64_t size) {
  // Small limits cut without an ellipsis: size 3 keeps the first three characters, or the whole
  // text when it is shorter.
  if (size <= 6) return std::string(text.substr(0, offset_of_char(text, size)));
  const std::uint64_t chars = count_chars(text);
  if (chars <= size) return std::string(text);
  // Worked example: size 11 keeps (11 - 5) / 2 = 3 characters at each end. A 20-character text
  // therefore gives 3 + 5 + 3 = 11 characters.
  const std::uint64_t keep = (size - 5) / 2;
  std::string out(text.substr(0, offset_of_char(text, keep)));
  out += " ... ";
  // chars - keep is the character where the last `keep` characters begin.
  out.append(text.substr(offset_of_char(text, chars - keep)));
  return out;
}

Result<std::string> format_int_alpha(std::uint32_t value) {
  if (value == 0) return fail(PdfError::invalid_argument("value must be positive"));
  std::string letters;
  while (value > 0) {
    // Decrementing before each digit makes the base bijective. For 27: it becomes 26, giving 'a';
    // 26 / 26 = 1 becomes 0, giving 'a' again; the result is "aa".
    --value;
    letters += static_cast<char>('a' + value % 26);
    value /= 26;
  }
  // Digits are produced least significant first.
  std::reverse(letters.begin(), letters.end());
  return letters;
}

Result<std::string> format_int_roman(std::uint32_t value) {
  if (value == 0 || value >= 4000) {
    return fail(PdfError::invalid_argument("value must be in range 1..4000"));
  }
  // One-letters and five-letters by decimal position; the one-letter of the next position
  // closes a 9.
  static constexpr char kOne[] = {'i', 'x', 'c', 'm'};
  static constexpr char kFive[] = {'v', 'l', 'd'};
  std::string result;
  // Works from the lowest decimal digit up, inserting each group at the front: 1994 gives iv, xc,
  // cm, m, so "mcmxciv". A value below 4000 keeps the digit at position 3 at most 3, so
  // kFive[position] and kOne[position + 1] stay in range.
  for (std::size_t position = 0; value > 0; ++position, value /= 10) {
    const std::uint32_t digit = value % 10;
    std::string letters;
    if (digit == 9) {
      letters = {kOne[position], kOne[position + 1]};
    } else if (digit == 4) {
      letters = {kOne[position], kFive[position]};
    } else {
      if (digit >= 5) letters += kFive[position];
      letters.append(digit % 5, kOne[position]);
    }
    result.insert(0, letters);
  }
  return result;
}

}  // namespace veltrin
