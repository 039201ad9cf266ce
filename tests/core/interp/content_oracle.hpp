// The reading rules transcribed as plainly as possible over one buffer, with the segment
// boundaries given as offsets: every scan starts from scratch and every error is retried one
// byte further on. Quadratic on broken input; a reference for small inputs only. It has no
// bound on pending operands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <set>

#include "content_support.hpp"  // IWYU pragma: keep
#include "core/utils/text.hpp"
#include "core/limits.hpp"

namespace veltrin::testing {
namespace oracle {

// NUL, tab, line feed, form feed, carriage return and space.
inline bool white(std::uint8_t b) {
  return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
}
// Words, names and numbers end at whitespace or at any of these ten characters.
inline bool delim(std::uint8_t b) {
  return white(b) || std::string_view("%()/<>[]{}").find(char(b)) != std::string_view::npos;
}
inline bool digit(std::uint8_t b) { return b >= '0' && b <= '9'; }
inline bool hexd(std::uint8_t b) {
  return digit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}
// Expects a byte that already passed hexd; OR-ing 0x20 lowercases letters, so 'C' (0x43) becomes
// 'c' and gives 12.
inline int hexv(std::uint8_t b) { return digit(b) ? b - '0' : (b | 0x20) - 'a' + 10; }

// Result of one scan from a position. end is the offset just past the token. For End both offsets
// sit after the skipped whitespace and comments. token is set only for Token.
struct Lexed {
  enum Kind { Token, Error, End } kind;
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<PSToken> token;
};

class Lexer {
 public:
  // starts holds the offsets where segments begin; literal_parse_all leaves out 0 and the content
  // length.
  Lexer(std::string_view data, std::set<std::size_t> starts)
      : d_(data), starts_(std::move(starts)) {}

  std::uint8_t at(std::size_t p) const { return static_cast<std::uint8_t>(d_[p]); }
  std::size_t size() const { return d_.size(); }

  // Whitespace and comments are skipped in a loop, since a comment may be followed by more of
  // either. A comment runs to CR or LF and consumes that one byte. A sign starts a number only
  // before a digit or point, and a point only before a digit. Anything else falls to word,
  // including a lone '>' or a stray ')', which yields a zero-length word.
  Lexed lex(std::size_t p) const {
    const std::size_t n = d_.size();
    for (;;) {
      while (p < n && white(at(p))) ++p;
      if (p < n && at(p) == '%') {
        while (p < n && at(p) != '\r' && at(p) != '\n') ++p;
        if (p < n) ++p;
        continue;
      }
      break;
    }
    if (p >= n) return {Lexed::End, p, p, std::nullopt};
    const std::uint8_t b = at(p);
    // Looks at the byte after p only when it exists, so a token in the last byte never reads past
    // the data.
    auto next_is = [&](auto pred) { return p + 1 < n && pred(at(p + 1)); };
    if (b == '(') return string(p);
    if (b == '+' || b == '-') {
      if (next_is([](std::uint8_t c) { return c == '.' || digit(c); })) return number(p);
      return word(p);
    }
    if (b == '.') return next_is(digit) ? number(p) : word(p);
    if (digit(b)) return number(p);
    if (b == '/') return name(p);
    if (b == '<') {
      if (next_is([](std::uint8_t c) { return c == '<'; })) {
        return kw(p, p + 2, KeywordId::DictStart);
      }
      return hex(p);
    }
    if (b == '>') {
      if (next_is([](std::uint8_t c) { return c == '>'; })) return kw(p, p + 2, KeywordId::DictEnd);
      return {Lexed::Token, p, p + 1, PSToken::keyword(Keyword::unknown(as_bytes(">")))};
    }
    if (b == '[') return kw(p, p + 1, KeywordId::ArrayStart);
    if (b == ']') return kw(p, p + 1, KeywordId::ArrayEnd);
    if (b == '{') return kw(p, p + 1, KeywordId::BraceOpen);
    if (b == '}') return kw(p, p + 1, KeywordId::BraceClose);
    return word(p);
  }

 private:
  static Lexed kw(std::size_t s, std::size_t e, KeywordId id) {
    return {Lexed::Token, s, e, PSToken::keyword(id)};
  }
  static PSToken from_word(std::string_view w) {
    if (w == "true") return PSToken::boolean(true);
    if (w == "false") return PSToken::boolean(false);
    return PSToken::keyword(Keyword::from_bytes(as_bytes(w)));
  }

  // The word is first scanned only up to the end of its own segment, which is the first start
  // after s. If the word fills that segment and the next segment begins with a digit, sign or
  // point, the prefix alone is returned when it is a boolean or a known keyword. The exception is
  // D before 0 or 1, which continues. In every other case, once the boundary is reached, the scan
  // runs on to a delimiter and ignores any later boundaries. For "Tf|1" this gives Tf then 1; for
  // "ab|1" it gives one word.
  Lexed word(std::size_t s) const {
    const std::size_t n = d_.size();
    const auto after = starts_.upper_bound(s);
    const std::size_t seg_end = after == starts_.end() ? n : *after;
    std::size_t e = s;
    while (e < seg_end && !delim(at(e))) ++e;
    if (e == seg_end && seg_end < n) {
      const std::uint8_t first = at(seg_end);
      if (digit(first) || first == '+' || first == '-' || first == '.') {
        const std::string_view here = d_.substr(s, e - s);
        const PSToken t = from_word(here);
        const Keyword* k = t.keyword_if();
        // Booleans are not keywords, so "true|1" always stops at the boundary.
        if (!k) return {Lexed::Token, s, e, t};
        const bool d01 = k->is(KeywordId::D) && (first == '0' || first == '1');
        if (!k->is(KeywordId::Unknown) && !d01) {
          return {Lexed::Token, s, e, t};
        }
      }
      while (e < n && !delim(at(e))) ++e;
    }
    return {Lexed::Token, s, e, from_word(d_.substr(s, e - s))};
  }

  // Takes an optional sign, then digits, then an optional point with more digits. Without a point
  // the result is an integer. With one it is real even with no fraction digits, so "5." gives 5.0.
  // With no digits at all, as for "-.", the result is an error that ends after what was consumed.
  Lexed number(std::size_t s) const {
    const std::size_t n = d_.size();
    std::size_t p = s;
    const bool neg = at(p) == '-';
    if (at(p) == '-' || at(p) == '+') ++p;
    std::string whole_digits, frac_digits;
    while (p < n && digit(at(p))) whole_digits += d_[p++];
    bool point = false;
    if (p < n && at(p) == '.') {
      point = true;
      ++p;
      while (p < n && digit(at(p))) frac_digits += d_[p++];
    }
    if (whole_digits.empty() && frac_digits.empty()) return {Lexed::Error, s, p, std::nullopt};
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t whole = 0;
    for (char c : whole_digits) {
      const int v = c - '0';
      // Clamps to the int64 maximum instead of overflowing, and later digits keep it there;
      // negating then gives minus that maximum, never the minimum.
      whole = whole > (kMax - v) / 10 ? kMax : whole * 10 + v;
    }
    if (!point) return {Lexed::Token, s, p, PSToken::integer(neg ? -whole : whole)};
    std::int64_t frac = 0;
    std::size_t count = 0;
    for (char c : frac_digits) {
      const int v = c - '0';
      // Stops at the first fraction digit that would overflow; the scan above has already consumed
      // the rest. Leading zeros keep frac at 0, so they never stop the loop and still raise count.
      if (frac > (kMax - v) / 10) break;
      frac = frac * 10 + v;
      ++count;
    }
    double scale = 1.0;
    for (std::size_t k = 0; k < count; ++k) scale *= 10.0;
    // For "1.25": whole 1, frac 25, count 2, scale 100, value 1.25.
    const double value = static_cast<double>(whole) + static_cast<double>(frac) / scale;
    return {Lexed::Token, s, p, PSToken::real(neg ? -value : value)};
  }

  // Reads the bytes after '/' up to a delimiter. "#" followed by two hex digits becomes one byte.
  // A "#" without them is dropped and the bytes after it are kept, so "/A#4" gives "A4". The bytes
  // are then turned into text with lossy_utf8.
  Lexed name(std::size_t s) const {
    const std::size_t n = d_.size();
    std::size_t p = s + 1;
    Bytes raw;
    while (p < n && !delim(at(p))) {
      if (at(p) == '#') {
        if (p + 2 < n && hexd(at(p + 1)) && hexd(at(p + 2))) {
          raw.push_back(static_cast<std::uint8_t>(hexv(at(p + 1)) * 16 + hexv(at(p + 2))));
          p += 3;
        } else {
          ++p;
        }
      } else {
        raw.push_back(at(p++));
      }
    }
    return {Lexed::Token, s, p, PSToken::literal(lossy_utf8(raw))};
  }

  // Unescaped parentheses adjust a depth count and stay in the output; the string ends when depth
  // returns to 0. Escapes n, r, t, b and f map to control bytes. Backslash before LF, CR or CRLF
  // removes both. Up to three octal digits form a byte masked to eight bits (777 is 511, giving
  // 0xff). Any other escaped byte stands for itself. Reaching the end first is an error.
  Lexed string(std::size_t s) const {
    const std::size_t n = d_.size();
    std::size_t p = s + 1;
    int depth = 1;
    Bytes out;
    while (p < n) {
      const std::uint8_t b = at(p++);
      if (b == '(') {
        ++depth;
        out.push_back(b);
      } else if (b == ')') {
        if (--depth == 0) return {Lexed::Token, s, p, PSToken::string(out)};
        out.push_back(b);
      } else if (b == '\\') {
        // A backslash as the final byte leaves the string unterminated.
        if (p >= n) break;
        const std::uint8_t e = at(p++);
        const std::string_view from = "nrtbf", to = "\n\r\t\b\f";
        if (from.find(char(e)) != std::string_view::npos) {
          out.push_back(static_cast<std::uint8_t>(to[from.find(char(e))]));
        } else if (e == '\n') {
        } else if (e == '\r') {
          if (p < n && at(p) == '\n') ++p;
        } else if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int k = 0; k < 2 && p < n && at(p) >= '0' && at(p) <= '7'; ++k) {
            v = v * 8 + (at(p++) - '0');
          }
          out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        } else {
          out.push_back(e);
        }
      } else {
        out.push_back(b);
      }
    }
    return {Lexed::Error, s, n, std::nullopt};
  }

  // Skips whitespace and collects hex digits. The first other byte ends the string, but only '>'
  // is consumed. An odd digit count gets a trailing 0, so "ABC" gives 0xab 0xc0. Running out of
  // data first is an error.
  Lexed hex(std::size_t s) const {
    const std::size_t n = d_.size();
    std::size_t p = s + 1;
    std::string digits;
    while (p < n) {
      const std::uint8_t b = at(p);
      if (white(b)) {
        ++p;
      } else if (hexd(b)) {
        digits += char(b);
        ++p;
      } else {
        if (b == '>') ++p;
        if (digits.size() % 2) digits += '0';
        Bytes out;
        for (std::size_t i = 0; i < digits.size(); i += 2) {
          out.push_back(static_cast<std::uint8_t>(hexv(digits[i]) * 16 + hexv(digits[i + 1])));
        }
        return {Lexed::Token, s, p, PSToken::string(out)};
      }
    }
    return {Lexed::Error, s, s, std::nullopt};
  }

  std::string_view d_;
  std::set<std::size_t> starts_;
};

// An open array, dictionary or procedure: which opener started it, its offset, and the items
// collected so far.
struct Context {
  KeywordId opener;
  std::size_t pos;
  PSTokenArray items;
};

// A literal name followed by any item forms a key and value, and a repeated key keeps its last
// value. Anything else in key position is skipped one item at a time. For /A 1 2 /B the result is
// {A: 1}: the 2 is skipped and /B has no value.
inline PSTokenDict pairs(const PSTokenArray& items) {
  PSTokenDict dict;
  for (std::size_t i = 0; i < items.size();) {
    if (items[i].literal_if() && i + 1 < items.size()) {
      dict.insert_or_assign(items[i].literal_if()->name(), items[i + 1]);
      i += 2;
    } else {
      ++i;
    }
  }
  return dict;
}

}  // namespace oracle

inline std::vector<std::string> literal_parse_all(std::string_view content,
                                           const std::vector<std::size_t>& cuts) {
  using namespace oracle;
  std::set<std::size_t> starts;
  for (std::size_t c : cuts) {
    // Cuts at 0 or at or past the end start no segment, and the set merges duplicates, so empty
    // segments have no effect.
    if (c > 0 && c < content.size()) starts.insert(c);
  }
  const Lexer lexer(content, starts);
  const std::size_t n = content.size();
  std::vector<std::string> out;
  std::size_t pos = 0;
  std::vector<std::pair<std::size_t, PSToken>> operands;
  std::vector<Context> contexts;
  bool in_inline = false;
  std::size_t skipped = 0;
  auto emit = [&](std::size_t p, ContentToken t) {
    out.push_back(describe(PositionedContentToken{p, std::move(t)}));
  };
  auto push = [&](std::size_t p, PSToken t) {
    if (!contexts.empty()) {
      contexts.back().items.push_back(std::move(t));
    } else {
      operands.emplace_back(p, std::move(t));
    }
  };
  for (;;) {
    const Lexed r = lexer.lex(pos);
    // After an error the scan restarts one byte past the previous start, not past the failed
    // token.
    if (r.kind == Lexed::Error) {
      pos += 1;
      continue;
    }
    if (r.kind == Lexed::End) break;
    std::size_t next = r.end;
    // Forces progress when a token ends at or before the current position.
    if (next <= pos && pos < n) next = pos + 1;
    pos = next;
    PSToken token = *r.token;
    const Keyword* k = token.keyword_if();
    const bool opener = k && (k->is(KeywordId::ArrayStart) || k->is(KeywordId::DictStart) ||
                              k->is(KeywordId::BraceOpen));
    const bool closer = k && (k->is(KeywordId::ArrayEnd) || k->is(KeywordId::DictEnd) ||
                              k->is(KeywordId::BraceClose));
    // While a too-deep container is skipped, only opener and closer balance is tracked, and
    // everything up to its matching closer is dropped.
    if (skipped > 0) {
      if (opener) ++skipped;
      if (closer) --skipped;
      continue;
    }
    if (!k) {
      push(r.start, std::move(token));
    } else if (opener) {
      // An opener that would go past limits::kMaxNestingDepth begins skipping instead of opening a
      // context.
      if (contexts.size() >= limits::kMaxNestingDepth) {
        skipped = 1;
      } else {
        contexts.push_back({k->id(), r.start, {}});
      }
    } else if (closer) {
      // A closer with nothing open is ignored. A mismatched closer still pops the innermost
      // context, and that context's items are lost.
      if (contexts.empty()) continue;
      Context c = std::move(contexts.back());
      contexts.pop_back();
      const KeywordId want = k->is(KeywordId::ArrayEnd) ? KeywordId::ArrayStart
                             : k->is(KeywordId::DictEnd) ? KeywordId::DictStart
                                                         : KeywordId::BraceOpen;
      if (c.opener != want) continue;
      if (c.opener == KeywordId::DictStart) {
        push(c.pos, PSToken(pairs(c.items)));
      } else {
        push(c.pos, PSToken(c.items));
      }
    } else if (k->is(KeywordId::BI)) {
      in_inline = true;
      operands.clear();
    } else if (k->is(KeywordId::ID) && in_inline) {
      in_inline = false;
      PSTokenArray items;
      for (auto& o : operands) items.push_back(o.second);
      operands.clear();
      InlineImage image;
      image.dict = pairs(items);
      const std::string marker(as_chars(get_inline_eos(image.dict)));
      std::size_t p = pos;
      // One whitespace byte after ID, or CRLF taken as one, separates the keyword from the data.
      if (p < n && white(lexer.at(p))) {
        ++p;
        if (lexer.at(p - 1) == '\r' && p < n && lexer.at(p) == '\n') ++p;
      }
      const std::size_t data_start = p;
      std::size_t j = data_start;
      bool found = false;
      // The end marker counts only when followed by whitespace or the end of content.
      for (; j + marker.size() <= n; ++j) {
        if (content.substr(j, marker.size()) == marker &&
            (j + marker.size() == n || white(lexer.at(j + marker.size())))) {
          found = true;
          break;
        }
      }
      std::size_t data_end = found ? j : n;
      if (found) {
        const std::string_view data = content.substr(data_start, data_end - data_start);
        // A single line end just before the marker is not part of the data; CRLF is stripped as
        // one.
        if (data.ends_with("\r\n")) {
          data_end -= 2;
        } else if (data.ends_with("\n") || data.ends_with("\r")) {
          data_end -= 1;
        }
        pos = j + marker.size();
        if (pos < n && white(lexer.at(pos))) ++pos;
      } else {
        // Without a marker the data runs to the end of content, and parsing stops.
        pos = n;
      }
      const std::string_view data = content.substr(data_start, data_end - data_start);
      image.data = SharedBytes::copy_of(as_bytes(data));
      emit(r.start, ContentToken::inline_image(std::move(image)));
    } else if (k->is(KeywordId::EI)) {
      continue;
    } else if (!contexts.empty() || in_inline) {
      push(r.start, std::move(token));
    } else {
      // An operator first emits the pending operands in order, each at its own offset, then
      // itself.
      for (auto& o : operands) emit(o.first, ContentToken::operand(std::move(o.second)));
      operands.clear();
      emit(r.start, ContentToken::keyword(*k));
    }
  }
  // Operands left at the end are emitted without an operator.
  for (auto& o : operands) emit(o.first, ContentToken::operand(std::move(o.second)));
  return out;
}

}  // namespace veltrin::testing
