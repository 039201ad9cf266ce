#include "core/interp/content_lexer.hpp"

#include <cstring>
#include <limits>
#include <string_view>

#include "core/utils/text.hpp"
#include "core/parser/byte_class.hpp"

namespace veltrin {
namespace {

using syntax::is_delim;
using syntax::is_digit;
using syntax::is_hex;
using syntax::is_white;

PSToken token_from_bytes(ByteView word) {
  const std::string_view text = as_chars(word);
  if (text == "true") return PSToken::boolean(true);
  if (text == "false") return PSToken::boolean(false);
  return PSToken::keyword(Keyword::from_bytes(word));
}

bool starts_number(std::optional<std::uint8_t> b) {
  return b && (is_digit(*b) || *b == '+' || *b == '-' || *b == '.');
}

// value * 10 + digit, saturating at the largest value; false once that is reached.
bool accumulate_saturating(std::int64_t& value, std::uint8_t digit_byte) {
  std::int64_t next = 0;
  if (__builtin_mul_overflow(value, 10, &next) ||
      __builtin_add_overflow(next, static_cast<std::int64_t>(digit_byte - '0'), &next)) {
    value = std::numeric_limits<std::int64_t>::max();
    return false;
  }
  value = next;
  return true;
}

}  // namespace

TokenResult SegmentedContentLexer::fail_at(std::size_t start, PdfError error) {
  last_error_start_ = start;
  return fail(std::move(error));
}

void SegmentedContentLexer::skip_whitespace_and_comments() {
  // Nothing to skip before a token that follows its predecessor at once; skipping from here
  // would end here too, memo or not.
  if (const auto b = cursor_.peek(); b && !is_white(*b) && *b != '%') return;
  const std::size_t from = cursor_.tell();
  if (skip_memo_.valid && skip_memo_.from <= from && from <= skip_memo_.to) {
    while (auto b = cursor_.peek()) {
      if (*b == '\r' || *b == '\n' || *b == '%') {
        cursor_.set_pos(skip_memo_.to);
        return;
      }
      if (!is_white(*b)) return;  // the memo's end, or a word inside a comment
      cursor_.advance(1);
    }
    return;
  }
  for (;;) {
    ByteView slice = cursor_.current_slice();
    std::size_t k = 0;
    while (k < slice.size() && is_white(slice[k])) ++k;
    cursor_.advance(k);
    if (k < slice.size()) {
      if (slice[k] != '%') break;
      // A comment runs up to and including the next CR or LF.
      for (;;) {
        slice = cursor_.current_slice();
        if (slice.empty()) break;
        std::size_t j = 0;
        while (j < slice.size() && slice[j] != '\r' && slice[j] != '\n') ++j;
        if (j < slice.size()) {
          cursor_.advance(j + 1);
          break;
        }
        cursor_.advance(j);
      }
    } else if (cursor_.at_end()) {
      break;
    }
  }
  skip_memo_ = {true, from, cursor_.tell()};
}

TokenResult SegmentedContentLexer::next_token() {
  query_start_ = cursor_.tell();
  skip_whitespace_and_comments();
  const auto first = cursor_.peek();
  if (!first) return std::nullopt;
  const std::size_t start = cursor_.tell();
  const std::uint8_t b = *first;
  switch (b) {
    case '(':
      return parse_string(start);
    case '+':
    case '-': {
      const auto next = cursor_.peek_at(1);
      if (next && (*next == '.' || is_digit(*next))) return parse_number(start);
      return parse_keyword(start);
    }
    case '.': {
      const auto next = cursor_.peek_at(1);
      if (next && is_digit(*next)) return parse_number(start);
      return parse_keyword(start);
    }
    case '/':
      return parse_literal(start);
    case '<':
      if (cursor_.peek_at(1) == std::optional<std::uint8_t>('<')) {
        cursor_.advance(2);
        return PositionedToken{start, PSToken::keyword(KeywordId::DictStart)};
      }
      return parse_hex_string(start);
    case '>':
      if (cursor_.peek_at(1) == std::optional<std::uint8_t>('>')) {
        cursor_.advance(2);
        return PositionedToken{start, PSToken::keyword(KeywordId::DictEnd)};
      }
      cursor_.advance(1);
      return PositionedToken{start, PSToken::keyword(Keyword::unknown(as_bytes(">")))};
    case '[':
      cursor_.advance(1);
      return PositionedToken{start, PSToken::keyword(KeywordId::ArrayStart)};
    case ']':
      cursor_.advance(1);
      return PositionedToken{start, PSToken::keyword(KeywordId::ArrayEnd)};
    case '{':
      cursor_.advance(1);
      return PositionedToken{start, PSToken::keyword(KeywordId::BraceOpen)};
    case '}':
      cursor_.advance(1);
      return PositionedToken{start, PSToken::keyword(KeywordId::BraceClose)};
    default:
      if (is_digit(b)) return parse_number(start);
      return parse_keyword(start);
  }
}

namespace {

// What a number token holds, read by scan_number.
struct ScannedNumber {
  bool negative = false;
  std::int64_t whole = 0;
  bool has_whole = false;
  bool has_point = false;
  bool has_fraction = false;
  std::int64_t fraction = 0;
  std::size_t fraction_digits = 0;
};

// Reads the bytes of a number token through `in` (peek() and advance(1)), up to the first byte
// that cannot continue it. The integer part saturates. Fraction digits stop counting at the
// first one that would overflow, so every number that fits keeps its exact value and longer
// ones lose only digits far below the double's precision.
template <typename Reader>
ScannedNumber scan_number(Reader& in) {
  ScannedNumber n;
  if (auto b = in.peek(); *b == '+' || *b == '-') {
    n.negative = *b == '-';
    in.advance(1);
  }
  while (auto b = in.peek()) {
    if (!is_digit(*b)) break;
    accumulate_saturating(n.whole, *b);
    n.has_whole = true;
    in.advance(1);
  }
  if (in.peek() == std::optional<std::uint8_t>('.')) {
    n.has_point = true;
    in.advance(1);
    bool counting = true;
    while (auto b = in.peek()) {
      if (!is_digit(*b)) break;
      n.has_fraction = true;
      if (counting) {
        std::int64_t next = n.fraction;
        if (accumulate_saturating(next, *b)) {
          n.fraction = next;
          ++n.fraction_digits;
        } else {
          counting = false;
        }
      }
      in.advance(1);
    }
  }
  return n;
}

// The bytes of one segment, read as if nothing followed them; `ended` tells whether a byte
// beyond the slice was asked for.
struct SliceReader {
  ByteView bytes;
  std::size_t pos = 0;
  bool ended = false;
  std::optional<std::uint8_t> peek() {
    if (pos < bytes.size()) return bytes[pos];
    ended = true;
    return std::nullopt;
  }
  void advance(std::size_t n) { pos += n; }
};

}  // namespace

TokenResult SegmentedContentLexer::parse_number(std::size_t start) {
  // Most numbers end inside their segment: read them from the slice. One that reaches the
  // segment's end is read again through the cursor, which crosses into the next segment.
  SliceReader slice{cursor_.current_slice()};
  ScannedNumber n = scan_number(slice);
  if (!slice.ended) {
    cursor_.advance(slice.pos);
  } else {
    n = scan_number(cursor_);
  }
  if (!n.has_whole && !n.has_fraction) {
    return fail_at(start, PdfError::token(start, "invalid number"));
  }
  if (!n.has_point) return PositionedToken{start, PSToken::integer(n.negative ? -n.whole : n.whole)};
  // 10^n by repeated multiplication; once infinite it stays so.
  double scale = 1.0;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n.fraction_digits && scale != kInf; ++k) scale *= 10.0;
  const double value = static_cast<double>(n.whole) + static_cast<double>(n.fraction) / scale;
  return PositionedToken{start, PSToken::real(n.negative ? -value : value)};
}

TokenResult SegmentedContentLexer::parse_keyword(std::size_t start) {
  const ByteView slice = cursor_.current_slice();
  std::size_t k = 0;
  while (k < slice.size() && !is_delim(slice[k])) ++k;
  const ByteView here = slice.subspan(0, k);
  if (k < slice.size()) {
    cursor_.advance(k);
    return PositionedToken{start, token_from_bytes(here)};
  }
  // The word reaches the end of its segment. Before a segment that starts like a number, a
  // complete word ends at the boundary (so "Tf" then "12" stay apart), except d before 0 or 1,
  // which makes d0 or d1.
  const auto next = cursor_.next_segment_first_byte();
  if (starts_number(next)) {
    const std::string_view text = as_chars(here);
    if (text == "true" || text == "false") {
      cursor_.advance(k);
      return PositionedToken{start, token_from_bytes(here)};
    }
    Keyword keyword = Keyword::from_bytes(here);
    if (!keyword.is(KeywordId::Unknown) &&
        !(keyword.is(KeywordId::D) && (*next == '0' || *next == '1'))) {
      cursor_.advance(k);
      return PositionedToken{start, PSToken::keyword(std::move(keyword))};
    }
  }
  Bytes word(here.begin(), here.end());
  cursor_.advance(k);
  while (auto b = cursor_.peek()) {
    if (is_delim(*b)) break;
    word.push_back(*b);
    cursor_.advance(1);
  }
  return PositionedToken{start, token_from_bytes(word)};
}

TokenResult SegmentedContentLexer::parse_literal(std::size_t start) {
  cursor_.advance(1);  // the slash
  Bytes raw;
  while (auto b = cursor_.peek()) {
    if (is_delim(*b)) break;
    if (*b != '#') {
      // A run of plain name bytes at once.
      const ByteView slice = cursor_.current_slice();
      std::size_t k = 0;
      while (k < slice.size() && !is_delim(slice[k]) && slice[k] != '#') ++k;
      raw.insert(raw.end(), slice.begin(), slice.begin() + static_cast<std::ptrdiff_t>(k));
      cursor_.advance(k);
      continue;
    }
    const auto high = cursor_.peek_at(1);
    const auto low = cursor_.peek_at(2);
    if (high && low && is_hex(*high) && is_hex(*low)) {
      raw.push_back(
          static_cast<std::uint8_t>(syntax::hex_value(*high) << 4 | syntax::hex_value(*low)));
      cursor_.advance(3);
    } else {
      cursor_.advance(1);  // a stray # is dropped
    }
  }
  return PositionedToken{start, PSToken::literal(lossy_utf8(raw))};
}

TokenResult SegmentedContentLexer::parse_string(std::size_t start) {
  if (string_failures_.covers(start) && string_failures_.fails(start)) {
    cursor_.set_pos(cursor_.total_len());
    return fail_at(start, PdfError::unexpected_eof());
  }
  cursor_.advance(1);  // the opening parenthesis
  Bytes out;
  std::size_t depth = 1;
  for (;;) {
    const ByteView slice = cursor_.current_slice();
    std::size_t k = 0;
    while (k < slice.size() && !syntax::is_string_special(slice[k])) ++k;
    out.insert(out.end(), slice.begin(), slice.begin() + static_cast<std::ptrdiff_t>(k));
    cursor_.advance(k);
    if (k == slice.size()) {
      if (cursor_.at_end()) break;
      continue;  // the plain run goes on in the next segment
    }
    const auto b = cursor_.advance_one();
    if (*b == '(') {
      ++depth;
      out.push_back(*b);
    } else if (*b == ')') {
      if (--depth == 0) return PositionedToken{start, PSToken::string(std::move(out))};
      out.push_back(*b);
    } else {  // backslash
      const auto e = cursor_.advance_one();
      if (!e) break;
      if (const auto letter = syntax::letter_escape(*e)) {
        out.push_back(*letter);
      } else if (*e == '\n') {
        // a line continuation gives nothing
      } else if (*e == '\r') {
        if (cursor_.peek() == std::optional<std::uint8_t>('\n')) cursor_.advance(1);
      } else if (syntax::is_octal(*e)) {
        unsigned value = *e - '0';
        for (int n = 0; n < 2; ++n) {
          const auto d = cursor_.peek();
          if (!d || !syntax::is_octal(*d)) break;
          value = value * 8 + (*d - '0');
          cursor_.advance(1);
        }
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
      } else {
        out.push_back(*e);  // ( ) and backslash give themselves; the backslash is dropped
      }
    }
  }
  // Open to the end. Record, for this "(" and every later one, whether its string stays open,
  // from the first "(" this read could have met on its way here.
  if (!string_failures_.covers(start)) {
    cursor_.set_pos(query_start_);
    std::size_t anchor = query_start_;
    while (auto c = cursor_.peek()) {
      if (*c == '(') break;
      const ByteView slice = cursor_.current_slice();
      const void* hit = std::memchr(slice.data(), '(', slice.size());
      const std::size_t k =
          hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - slice.data())
              : slice.size();
      cursor_.advance(k);
      anchor = cursor_.tell();
    }
    string_failures_ = StringFailureMap::build(cursor_, anchor);
  }
  cursor_.set_pos(cursor_.total_len());
  return fail_at(start, PdfError::unexpected_eof());
}

TokenResult SegmentedContentLexer::parse_hex_string(std::size_t start) {
  if (hex_failure_ == start) {
    cursor_.set_pos(start);
    return fail_at(start, PdfError::unexpected_eof());
  }
  cursor_.advance(1);  // the angle bracket
  Bytes out;
  int high = -1;  // pending high half
  while (auto b = cursor_.peek()) {
    if (is_white(*b)) {
      cursor_.advance(1);
      continue;
    }
    if (!is_hex(*b)) {
      if (*b == '>') cursor_.advance(1);  // any other byte starts the next token
      if (high >= 0) out.push_back(static_cast<std::uint8_t>(high << 4));
      return PositionedToken{start, PSToken::string(std::move(out))};
    }
    const int v = syntax::hex_value(*b);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
    cursor_.advance(1);
  }
  hex_failure_ = start;
  cursor_.set_pos(start);
  return fail_at(start, PdfError::unexpected_eof());
}

SharedBytes SegmentedContentLexer::read_inline_data(ByteView marker) {
  if (auto b = cursor_.peek(); b && is_white(*b)) {
    cursor_.advance(1);
    if (*b == '\r' && cursor_.peek() == std::optional<std::uint8_t>('\n')) cursor_.advance(1);
  }
  const std::size_t data_start = cursor_.tell();
  std::size_t data_end = cursor_.total_len();
  bool found = false;
  while (!cursor_.at_end()) {
    const ByteView slice = cursor_.current_slice();
    const void* hit = std::memchr(slice.data(), marker[0], slice.size());
    if (!hit) {
      cursor_.advance(slice.size());
      continue;
    }
    cursor_.advance(static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - slice.data()));
    if (cursor_.match_bytes(marker)) {
      const auto after = cursor_.peek_at(marker.size());
      if (!after || is_white(*after)) {
        found = true;
        data_end = cursor_.tell();
        break;
      }
    }
    cursor_.advance(1);
  }
  if (!found) return cursor_.range(data_start, data_end);
  // One end of line before the marker belongs to the syntax, not to the data.
  const auto last = data_end > data_start ? cursor_.byte_at(data_end - 1) : std::nullopt;
  constexpr std::optional<std::uint8_t> kCR('\r'), kLF('\n');
  if (last == kLF) {
    --data_end;
    if (data_end > data_start && cursor_.byte_at(data_end - 1) == kCR) --data_end;
  } else if (last == kCR) {
    --data_end;
  }
  cursor_.advance(marker.size());
  if (auto b = cursor_.peek(); b && is_white(*b)) cursor_.advance(1);
  return cursor_.range(data_start, data_end);
}

}  // namespace veltrin
