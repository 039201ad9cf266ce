/*
 * Turns font and image names taken from the PDF into text the HTML writer can put into attributes
 * and CSS, and builds the colour tables that decide which outlines and labels it draws. The debug
 * tables start from the defaults and add keys.
 */
#include "core/converter/html_names.hpp"

#include "core/utils/text.hpp"

namespace veltrin {

void append_safe_name(std::string& out, std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (const char c : name) {
    if (is_safe_name_char(c)) safe += c;
  }
  append_enc(out, safe);  // a no-op today; kept so that widening the safe set stays safe
}

std::string html_font_family(std::string_view fontname) {
  const std::string compat = make_compat_str(fontname);
  std::string_view base = compat;
  // rfind keeps only what follows the last "+", so "AB+CD+Font" gives "Font"; a name ending in "+"
  // gives an empty family.
  if (const std::size_t plus = base.rfind('+'); plus != std::string_view::npos) {
    base.remove_prefix(plus + 1);
  }
  std::string out;
  append_safe_name(out, base);
  return out;
}

ColorMap default_rect_colors() { return ColorMap{{"curve", "black"}, {"page", "gray"}}; }

ColorMap default_text_colors() { return ColorMap{{"char", "black"}}; }

ColorMap debug_rect_colors() {
  ColorMap colors = default_rect_colors();
  colors.emplace("figure", "yellow");
  colors.emplace("textline", "magenta");
  colors.emplace("textbox", "cyan");
  colors.emplace("textgroup", "red");
  return colors;
}

ColorMap debug_text_colors() {
  ColorMap colors = default_text_colors();
  colors.emplace("textbox", "blue");
  return colors;
}

}  // namespace veltrin
