/*
 * Turns glyph names into Unicode text. The Adobe Glyph List text is parsed once into a table whose
 * keys borrow that text. `name2unicode` drops everything from the first '.', splits the rest at
 * '_', and decodes each component in turn with `decode_component`. A component is read as a uni
 * group, a u value or a table lookup, and each decoded component is appended as UTF-8 to one
 * output.
 */
#include "core/font/glyph_list.hpp"

#include <cstdint>

#include "core/font/font_text.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

GlyphTable parse_glyph_list(std::string_view text) {
  GlyphTable table;
  table.reserve(4500);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Strips a CRLF line ending, so a line such as "A;0041\r" still parses.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) continue;
    // Entries with several code points ("05D3 05B2") do not read as one number and are left out.
    auto cp = parse_unsigned(trim_white(line.substr(semicolon + 1)), 16);
    if (!cp || !is_scalar_value(*cp)) continue;
    // Example: "Aacute;00C1" maps "Aacute" to U+00C1. A later line with the same name replaces an
    // earlier one.
    table.insert_or_assign(line.substr(0, semicolon), static_cast<char32_t>(*cp));
  }
  return table;
}

bool is_hex(std::string_view s) {
  for (char c : s) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

bool starts_with_lower(std::string_view s, std::string_view lower_prefix) {
  if (s.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

Result<void> decode_component(std::string_view c, std::string& out) {
  // The prefix test ignores case, so "Uni0041" is read the same as "uni0041".
  if (starts_with_lower(c, "uni")) {
    const std::string_view digits = c.substr(3);
    // Example: "uni00410042" gives "AB". The groups are collected first, so a surrogate group
    // leaves `out` unchanged.
    if (c.size() >= 7 && digits.size() % 4 == 0 && is_hex(digits)) {
      std::string text;
      for (std::size_t i = 0; i < digits.size(); i += 4) {
        // Cannot fail, because exactly four hex digits were checked.
        const std::uint32_t value = *parse_unsigned(digits.substr(i, 4), 16);
        if (!is_scalar_value(value)) return fail(PdfError::unknown_glyph(std::string(c)));
        append_utf8(text, value);
      }
      out += text;
      return {};
    }
    // A "uni" name of another shape is looked up as it is, never read as "u" + digits.
  } else if (starts_with_lower(c, "u") && c.size() >= 5 && c.size() <= 7 && is_hex(c.substr(1))) {
    const std::uint32_t value = *parse_unsigned(c.substr(1), 16);
    if (!is_scalar_value(value)) return fail(PdfError::invalid_unicode(value));
    append_utf8(out, value);
    return {};
  }
  const GlyphTable& table = glyphname2unicode();
  auto it = table.find(c);
  if (it == table.end()) return fail(PdfError::unknown_glyph(std::string(c)));
  append_utf8(out, it->second);
  return {};
}

}  // namespace

const GlyphTable& glyphname2unicode() {
  // Leaked on purpose: threads still running at exit may read it.
  static const GlyphTable* table = new GlyphTable(parse_glyph_list(glyph_list_text()));
  return *table;
}

Result<std::string> name2unicode(std::string_view name) {
  // Example: "f_f_i.sc" keeps "f_f_i", which decodes to "f", "f", "i" and gives "ffi".
  const std::string_view base = name.substr(0, name.find('.'));
  if (base.empty() || base == "notdef") return fail(PdfError::unknown_glyph(std::string(base)));
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t underscore = base.find('_', start);
    // After the last underscore, the length of npos minus start takes the rest of the name. A
    // trailing "_" yields an empty component, which the lookup rejects.
    const std::string_view component = base.substr(start, underscore - start);
    if (auto r = decode_component(component, out); !r) return fail(std::move(r.error()));
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  return out;
}

}  // namespace veltrin
