#include "core/parser/tokenizer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/parser/byte_class.hpp"

namespace veltrin {
namespace {

using syntax::is_delim;
using syntax::is_digit;
using syntax::is_hex;
using syntax::is_octal;
using syntax::is_string_special;
using syntax::is_white;

// Per byte for hex strings: the digit value, kHexSpace for whitespace, kHexStop for the rest.
constexpr std::uint8_t kHexSpace = 0x10;
constexpr std::uint8_t kHexStop = 0x80;
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> v{};
  v.fill(kHexStop);
  for (int b = 0; b < 10; ++b) v['0' + b] = static_cast<std::uint8_t>(b);
  for (int b = 0; b < 6; ++b) {
    v['a' + b] = static_cast<std::uint8_t>(10 + b);
    v['A' + b] = static_cast<std::uint8_t>(10 + b);
  }
  for (unsigned char b : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) v[b] = kHexSpace;
  return v;
}();


// Nearest double of a plain decimal text (optional sign, digits, optional point and digits, no
// exponent). Values past the double range round to infinity or to zero, as the nearest double
// of such a decimal is.
std::optional<double> exact_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Out of range means huge when a non-zero digit stands before the point, tiny otherwise.
    bool huge = false;
    for (char ch : text) {
      if (ch == '.') break;
      if (ch != '0') {
        huge = true;
        break;
      }
    }
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// value = value * 10 + digit, unless that leaves the signed 64-bit range; then false, and value
// is no longer meaningful (the caller keeps consuming digits and converts the text instead).
inline bool accumulate_digit(std::int64_t& value, std::uint8_t digit_byte) {
  return !__builtin_mul_overflow(value, 10, &value) &&
         !__builtin_add_overflow(value, static_cast<std::int64_t>(digit_byte - '0'), &value);
}

}  // namespace

std::string name_from_bytes(ByteView bytes) {
  std::size_t high = 0;
  for (std::uint8_t b : bytes) high += b >> 7;
  if (high == 0) return std::string(as_chars(bytes));
  std::string out;
  out.reserve(bytes.size() + high);
  for (std::uint8_t b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

PSBaseParser PSBaseParser::from_bytes(ByteView bytes) {
  return PSBaseParser(SharedBytes::copy_of(bytes));
}

PSBaseParser::PSBaseParser(SharedBytes data) : owner_(std::move(data)), view_(owner_.view()) {}

PSBaseParser PSBaseParser::borrowed(ByteView data) { return PSBaseParser(SharedBytes(), data); }

TokenResult PSBaseParser::next_token() {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  if (pos_ >= n) return std::nullopt;
  std::size_t p = static_cast<std::size_t>(pos_);
  while (p < n) {
    const std::uint8_t b = d[p];
    if (is_white(b)) {
      ++p;
    } else if (b == '%') {
      ++p;
      while (p < n && d[p] != '\r' && d[p] != '\n') ++p;
      if (p < n) ++p;  // a CR LF pair leaves the LF, skipped as whitespace next
    } else {
      break;
    }
  }
  pos_ = p;
  if (p >= n) return std::nullopt;

  token_pos_ = p;
  const std::uint8_t b = d[p];
  const std::uint8_t next = p + 1 < n ? d[p + 1] : 0;
  const bool has_next = p + 1 < n;
  switch (b) {
    case '(':
      return literal_string(p);
    case '<':
      if (has_next && next == '<') {
        pos_ = p + 2;
        return PositionedToken{p, PSToken::keyword(KeywordId::DictStart)};
      }
      return hex_string(p);
    case '>':
      if (has_next && next == '>') {
        pos_ = p + 2;
        return PositionedToken{p, PSToken::keyword(KeywordId::DictEnd)};
      }
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(Keyword::unknown(view_.subspan(p, 1)))};
    case ')':
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(Keyword::unknown(view_.subspan(p, 1)))};
    case '[':
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(KeywordId::ArrayStart)};
    case ']':
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(KeywordId::ArrayEnd)};
    case '{':
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(KeywordId::BraceOpen)};
    case '}':
      pos_ = p + 1;
      return PositionedToken{p, PSToken::keyword(KeywordId::BraceClose)};
    case '/':
      return name(p);
    case '+':
    case '-':
      if (has_next && (is_digit(next) || next == '.')) return number(p);
      return keyword(p);
    case '.':
      if (has_next && is_digit(next)) return number(p);
      return keyword(p);
    default:
      if (is_digit(b)) return number(p);
      return keyword(p);
  }
}

TokenResult PSBaseParser::literal_string(std::size_t start) {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  // A slice that ends before its buffer does may see a string unclosed that the buffer closes,
  // never the other way round, so a string known to stay open in the buffer stays open here.
  if (unclosed_ != nullptr && unclosed_->known_unclosed(unclosed_offset_ + start)) {
    pos_ = n;
    return fail(PdfError::unexpected_eof());
  }
  Bytes out;
  std::size_t depth = 1;
  std::size_t p = start + 1;
  {
    // Most strings have no escapes or nested parentheses: the first special byte bounds them.
    std::size_t q = p;
    while (q < n && !is_string_special(d[q])) ++q;
    out.reserve(q - p);
  }
  for (;;) {
    std::size_t run = p;
    while (run < n && !is_string_special(d[run])) ++run;
    out.insert(out.end(), d + p, d + run);
    p = run;
    if (p >= n) break;
    const std::uint8_t b = d[p++];
    if (b == '(') {
      ++depth;
      out.push_back(b);
    } else if (b == ')') {
      if (depth == 1) {
        pos_ = p;
        return PositionedToken{start, PSToken::string(std::move(out))};
      }
      --depth;
      out.push_back(b);
    } else {  // backslash
      if (p >= n) break;
      const std::uint8_t e = d[p++];
      if (const auto letter = syntax::letter_escape(e)) {
        out.push_back(*letter);
      } else if (e == '\n') {
        // a line continuation gives nothing
      } else if (e == '\r') {
        if (p < n && d[p] == '\n') ++p;
      } else if (is_octal(e)) {
        unsigned value = e - '0';
        for (int k = 0; k < 2 && p < n && is_octal(d[p]); ++k) {
          value = value * 8 + (d[p++] - '0');
        }
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
      } else {
        out.push_back(e);  // ( ) and backslash give themselves; the backslash is dropped
      }
    }
  }
  pos_ = n;
  if (unclosed_ != nullptr && unclosed_offset_ + n == unclosed_->data().size()) {
    unclosed_->note_unclosed(unclosed_offset_ + start);
  }
  return fail(PdfError::unexpected_eof());
}

TokenResult PSBaseParser::hex_string(std::size_t start) {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  std::size_t p = start + 1;
  Bytes out;
  {
    // The first byte that is neither a digit nor whitespace ends the string; size the output
    // from it. Without one the string is unterminated and nothing needs to be built.
    std::size_t q = p;
    while (q < n && !(kHexValue[d[q]] & kHexStop)) ++q;
    if (q >= n) {
      pos_ = start;
      return fail(PdfError::unexpected_eof());
    }
    out.reserve((q - p + 1) / 2);
  }
  int high = -1;  // pending high nibble
  // Whole runs of 16 digits (and whitespace) at once; a run holding any other byte is left to
  // the byte loop below, which stops at it.
  while (n - p >= 16) {
    std::uint8_t seen = 0;
    for (int k = 0; k < 16; ++k) seen |= kHexValue[d[p + k]];
    if (seen & kHexStop) break;
    if (!(seen & kHexSpace) && high < 0) {
      for (int k = 0; k < 16; k += 2) {
        out.push_back(
            static_cast<std::uint8_t>((kHexValue[d[p + k]] << 4) | kHexValue[d[p + k + 1]]));
      }
    } else {
      for (int k = 0; k < 16; ++k) {
        const std::uint8_t v = kHexValue[d[p + k]];
        if (v == kHexSpace) continue;
        if (high < 0) {
          high = v;
        } else {
          out.push_back(static_cast<std::uint8_t>((high << 4) | v));
          high = -1;
        }
      }
    }
    p += 16;
  }
  for (; p < n; ++p) {
    const std::uint8_t v = kHexValue[d[p]];
    if (v == kHexSpace) continue;
    if (v == kHexStop) {
      if (d[p] == '>') ++p;  // the closing bracket is consumed; any other byte starts a token
      if (high >= 0) out.push_back(static_cast<std::uint8_t>(high << 4));
      pos_ = p;
      return PositionedToken{start, PSToken::string(std::move(out))};
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>((high << 4) | v));
      high = -1;
    }
  }
  pos_ = start;
  return fail(PdfError::unexpected_eof());
}

TokenResult PSBaseParser::name(std::size_t start) {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  std::size_t p = start + 1;
  while (p < n && !is_delim(d[p]) && d[p] != '#') ++p;
  if (p >= n || d[p] != '#') {
    pos_ = p;
    const ByteView plain = view_.subspan(start + 1, p - start - 1);
    return PositionedToken{start, PSToken::literal(name_from_bytes(plain))};
  }
  Bytes raw(d + start + 1, d + p);
  while (p < n && !is_delim(d[p])) {
    const std::uint8_t b = d[p];
    if (b != '#') {
      raw.push_back(b);
      ++p;
    } else if (p + 2 < n && is_hex(d[p + 1]) && is_hex(d[p + 2])) {
      raw.push_back(static_cast<std::uint8_t>((kHexValue[d[p + 1]] << 4) | kHexValue[d[p + 2]]));
      p += 3;
    } else {
      ++p;  // a stray # is dropped
    }
  }
  pos_ = p;
  return PositionedToken{start, PSToken::literal(name_from_bytes(raw))};
}

TokenResult PSBaseParser::keyword(std::size_t start) {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  std::size_t p = start + 1;
  while (p < n && !is_delim(d[p])) ++p;
  pos_ = p;
  const ByteView word = view_.subspan(start, p - start);
  const std::string_view text = as_chars(word);
  if (text == "true") return PositionedToken{start, PSToken::boolean(true)};
  if (text == "false") return PositionedToken{start, PSToken::boolean(false)};
  return PositionedToken{start, PSToken::keyword(Keyword::from_bytes(word))};
}

TokenResult PSBaseParser::number(std::size_t start) {
  const std::uint8_t* d = view_.data();
  const std::size_t n = view_.size();
  std::size_t p = start;
  bool negative = false;
  if (d[p] == '+' || d[p] == '-') {
    negative = d[p] == '-';
    ++p;
  }
  std::int64_t whole = 0;
  bool whole_overflow = false;
  const std::size_t whole_start = p;
  for (; p < n && is_digit(d[p]); ++p) {
    whole_overflow |= !accumulate_digit(whole, d[p]);
  }
  const bool has_whole = p > whole_start;

  if (p >= n || d[p] != '.') {
    pos_ = p;
    if (!whole_overflow) {
      return PositionedToken{start, PSToken::integer(negative ? -whole : whole)};
    }
    const std::string_view text = as_chars(view_.subspan(start, p - start));
    std::int64_t value = 0;
    if (negative) {
      auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc() && ptr == text.data() + text.size()) {
        return PositionedToken{start, PSToken::integer(value)};
      }
    }
    return fail(PdfError::token(start, "invalid int: " + std::string(text)));
  }

  ++p;  // the point
  std::int64_t frac = 0;
  bool frac_overflow = false;
  std::size_t frac_digits = 0;
  for (; p < n && is_digit(d[p]); ++p, ++frac_digits) {
    frac_overflow |= !accumulate_digit(frac, d[p]);
  }
  if (!has_whole && frac_digits == 0) {
    pos_ = start;
    return fail(PdfError::token(start, "invalid number"));
  }
  pos_ = p;
  if (whole_overflow || frac_overflow) {
    const std::string_view text = as_chars(view_.subspan(start, p - start));
    if (auto value = exact_decimal(text)) return PositionedToken{start, PSToken::real(*value)};
    return fail(PdfError::token(start, "invalid real: " + std::string(text)));
  }
  // 10^n by repeated multiplication: the value must be reproducible bit for bit, and this is how
  // it is defined (a correctly rounded conversion differs in the last bits). Once the power is
  // infinite it stays so, and the fraction adds nothing.
  double scale = 1.0;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < frac_digits && scale != kInf; ++k) scale *= 10.0;
  double value = static_cast<double>(whole) + static_cast<double>(frac) / scale;
  return PositionedToken{start, PSToken::real(negative ? -value : value)};
}

}  // namespace veltrin
