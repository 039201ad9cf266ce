/*
 * Turns a glyph name into text: the whole name through name2unicode, or else its part before the
 * first period split at underscores, each component found there or in the TeX table, and every
 * component must be found.
 */
#include "core/font/tex_glyph_list.hpp"

#include <algorithm>

#include "core/font/glyph_list.hpp"

namespace veltrin {

std::optional<std::string_view> tex_glyph_text(std::string_view name) {
  const auto table = tex_glyph_list_data::names();
  // Needs the table sorted ascending by name; the check below rejects the next larger entry that
  // lower_bound lands on.
  const auto it = std::lower_bound(
      table.begin(), table.end(), name,
      [](const tex_glyph_list_data::NameText& entry, std::string_view key) {
        return entry.name < key;
      });
  if (it == table.end() || it->name != name) return std::nullopt;
  return it->text;
}

std::optional<std::string> font_glyph_text(std::string_view name) {
  if (auto text = name2unicode(name)) return std::move(*text);
  const std::string_view base = name.substr(0, name.find('.'));
  if (base.empty()) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t underscore = base.find('_', start);
    const std::string_view component = base.substr(start, underscore - start);
    if (auto text = name2unicode(component)) {
      out += *text;
    } else if (auto tex = tex_glyph_text(component)) {
      out += *tex;
    } else {
      return std::nullopt;
    }
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  return out;
}

}  // namespace veltrin
