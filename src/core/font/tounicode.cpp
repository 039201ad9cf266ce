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

// Trimmed lines, cut at every CR and every LF.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      lines.push_back(trim_white(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return lines;
}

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

// Calls `on_line` for every data line of an open section, as it is read: a section that is
// never closed runs to the end of the text.
template <typename OnLine>
void each_open_section_line(const std::vector<std::string_view>& lines, Keywords kw,
                            OnLine on_line) {
  bool open = false;
  for (std::string_view line : lines) {
    if (line.ends_with(kw.begin)) {
      open = true;
    } else if (line == kw.end) {
      open = false;
    } else if (open) {
      on_line(line);
    }
  }
}

// Calls `on_line` for the non-empty data lines of each section once its end line is met; lines
// of a section that is never closed are never used.
template <typename OnLine>
void each_closed_section_line(const std::vector<std::string_view>& lines, Keywords kw,
                              OnLine on_line) {
  bool open = false;
  std::vector<std::string_view> collected;
  for (std::string_view line : lines) {
    if (line.ends_with(kw.begin)) {
      open = true;
      collected.clear();
    } else if (line == kw.end) {
      for (std::string_view data : collected) on_line(data);
      collected.clear();
      open = false;
    } else if (open && !line.empty()) {
      collected.push_back(line);
    }
  }
}

std::string_view after_last_bracket(std::string_view line) {
  const std::size_t gt = line.rfind('>');
  return gt == std::string_view::npos ? line : line.substr(gt + 1);
}

void read_lines(const std::vector<std::string_view>& lines, ToUnicodeBuilder& b) {
  each_open_section_line(lines, kBfChar, [&](std::string_view line) {
    const auto tokens = extract_hex_sequences(line);
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) b.bfchar(tokens[i], tokens[i + 1]);
  });
  each_closed_section_line(lines, kBfRange, [&](std::string_view line) {
    const auto tokens = extract_hex_sequences(line);
    if (tokens.size() < 3) return;
    const bool array_form = line.find('[') != std::string_view::npos;
    b.bfrange(tokens[0], tokens[1], std::span(tokens).subspan(2), array_form);
  });
  each_open_section_line(lines, kCidChar, [&](std::string_view line) {
    if (line.empty()) return;
    const auto tokens = extract_hex_sequences(line);
    if (tokens.empty()) return;
    b.cidchar(tokens[0], after_last_bracket(line));
  });
  each_closed_section_line(lines, kCidRange, [&](std::string_view line) {
    const auto tokens = extract_hex_sequences(line);
    if (tokens.size() < 2) return;
    b.cidrange(tokens[0], tokens[1], after_last_bracket(line));
  });
}

}  // namespace

std::vector<std::string_view> extract_hex_sequences(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (true) {
    const std::size_t lt = line.find('<', pos);
    if (lt == std::string_view::npos) break;
    const std::size_t gt = line.find('>', lt + 1);
    if (gt == std::string_view::npos) break;
    tokens.push_back(line.substr(lt, gt - lt + 1));
    pos = gt + 1;
  }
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
    read_lines(split_lines(text), builder);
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
