#include "core/font/tounicode.hpp"

#include <string>

#include "core/document/byte_scan.hpp"
#include "core/font/font_text.hpp"
#include "core/font/tounicode_builder.hpp"

namespace veltrin {
namespace {

std::string_view strip_brackets(std::string_view token) {
  while (!token.empty() && token.front() == '<') token.remove_prefix(1);
  while (!token.empty() && token.back() == '>') token.remove_suffix(1);
  return token;
}

// The hexadecimal tokens of a line, one at a time: a stream can be one huge line, so they are
// never all held at once.
class HexSequences {
 public:
  explicit HexSequences(std::string_view line) : line_(line) {}
  std::optional<std::string_view> next() {
    const std::size_t lt = line_.find('<', pos_);
    if (lt == std::string_view::npos) return std::nullopt;
    const std::size_t gt = line_.find('>', lt + 1);
    if (gt == std::string_view::npos) return std::nullopt;
    pos_ = gt + 1;
    return line_.substr(lt, gt - lt + 1);
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// Trimmed lines, cut at every CR and every LF, one at a time.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next() {
    if (pos_ > text_.size()) return std::nullopt;
    start_ = pos_;
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    pos_ = end + 1;
    return trim_white(text_.substr(start_, end - start_));
  }
  std::size_t line_start() const { return start_; }  // of the line last returned
  std::size_t next_start() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
};

// A section opens at a line ending in its begin keyword (after the entry count) and closes at a
// line that is exactly its end keyword. An end keyword sharing a line with data is no marker.
struct Keywords {
  std::string_view begin;
  std::string_view end;
};
constexpr Keywords kBfChar{"beginbfchar", "endbfchar"};
constexpr Keywords kBfRange{"beginbfrange", "endbfrange"};
constexpr Keywords kCidChar{"begincidchar", "endcidchar"};
constexpr Keywords kCidRange{"begincidrange", "endcidrange"};

// Calls `on_line` for every data line of an open section as it is read: a section that is never
// closed runs to the end of the text.
template <typename OnLine>
void each_open_section_line(std::string_view text, Keywords kw, OnLine on_line) {
  bool open = false;
  Lines lines(text);
  while (auto line = lines.next()) {
    if (line->ends_with(kw.begin)) {
      open = true;
    } else if (*line == kw.end) {
      open = false;
    } else if (open) {
      on_line(*line);
    }
  }
}

// Calls `on_line` for the non-empty data lines of a section once its end line is met (lines of a
// section never closed are never used; a second begin line drops the lines before it). The
// lines are read again from the section's start rather than kept.
template <typename OnLine>
void each_closed_section_line(std::string_view text, Keywords kw, OnLine on_line) {
  constexpr std::size_t kClosed = std::string_view::npos;
  std::size_t section_start = kClosed;
  Lines lines(text);
  while (auto line = lines.next()) {
    if (line->ends_with(kw.begin)) {
      section_start = lines.next_start();
    } else if (*line == kw.end) {
      if (section_start != kClosed) {
        Lines data(text.substr(section_start, lines.line_start() - section_start));
        while (auto d = data.next()) {
          if (!d->empty()) on_line(*d);
        }
      }
      section_start = kClosed;
    }
  }
}

std::string_view after_last_bracket(std::string_view line) {
  const std::size_t gt = line.rfind('>');
  return gt == std::string_view::npos ? line : line.substr(gt + 1);
}

void read_bfrange_line(std::string_view line, ToUnicodeBuilder& b) {
  HexSequences tokens(line);
  auto lo = tokens.next();
  auto hi = tokens.next();
  auto first = tokens.next();
  if (!first) return;  // fewer than three tokens
  auto span = ToUnicodeBuilder::span(*lo, *hi);
  if (!span) return;
  if (line.find('[') == std::string_view::npos) {
    b.bfrange(*span, *first);
    return;
  }
  std::uint64_t index = 0;
  for (auto dst = first; dst && b.bfrange_item(*span, index, *dst); dst = tokens.next()) ++index;
}

void read_lines(std::string_view text, ToUnicodeBuilder& b) {
  each_open_section_line(text, kBfChar, [&](std::string_view line) {
    HexSequences tokens(line);
    while (auto src = tokens.next()) {
      auto dst = tokens.next();
      if (!dst) break;  // an odd last token is ignored
      b.bfchar(*src, *dst);
    }
  });
  each_closed_section_line(text, kBfRange, [&](std::string_view line) {
    read_bfrange_line(line, b);
  });
  each_open_section_line(text, kCidChar, [&](std::string_view line) {
    if (auto cid = HexSequences(line).next()) b.cidchar(*cid, after_last_bracket(line));
  });
  each_closed_section_line(text, kCidRange, [&](std::string_view line) {
    HexSequences tokens(line);
    auto lo = tokens.next();
    auto hi = tokens.next();
    if (hi) b.cidrange(*lo, *hi, after_last_bracket(line));
  });
}

}  // namespace

std::vector<std::string_view> extract_hex_sequences(std::string_view line) {
  std::vector<std::string_view> tokens;
  HexSequences sequences(line);
  while (auto token = sequences.next()) tokens.push_back(*token);
  return tokens;
}

std::optional<std::uint32_t> parse_hex_value(std::string_view token) {
  return parse_unsigned(strip_brackets(token), 16);
}

std::optional<Bytes> parse_hex_bytes(std::string_view token) {
  const std::string_view digits = strip_brackets(token);
  if (digits.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    auto byte = parse_unsigned(digits.substr(i, 2), 16);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*byte));
  }
  return out;
}

UnicodeMap parse_tounicode_cmap(ByteView data) {
  const std::string text = scan::lossy_utf8(data);
  UnicodeMap map;
  {
    ToUnicodeBuilder builder(map);
    read_lines(text, builder);
  }
  if (map.is_empty()) {
    // A valid map written without line breaks, or with an end keyword on a data line, gives
    // nothing line by line; its tokens still say everything.
    ToUnicodeBuilder builder(map);
    read_tounicode_tokens(text, builder);
  }
  return map;
}

}  // namespace veltrin
