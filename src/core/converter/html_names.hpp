// What the HTML writer takes from the PDF into CSS and URLs, made harmless there, and its
// colour tables.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltrin {

// Font names and image names come from the PDF. In a style attribute a ";" or ":" would add
// declarations of the document's choosing, and an image name could become a remote URL, so
// only ASCII letters and digits, "-", "_", "." and " " are kept; HTML escaping alone does not
// stop either.
constexpr bool is_safe_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == ' ';
}

// Appends the name's safe characters (possibly none), escaped for HTML.
void append_safe_name(std::string& out, std::string_view name);

// The CSS font family of a PDF font name: NUL characters removed, the subset prefix up to the
// last "+" dropped, then the safe characters, escaped for HTML.
std::string html_font_family(std::string_view fontname);

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Colour per item key ("page", "curve", "char", ...); values go into CSS unchanged.
using ColorMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// Outlines: pages gray, curves black. Labelled text: characters black.
ColorMap default_rect_colors();
ColorMap default_text_colors();
// The defaults plus figures yellow, text lines magenta, text boxes cyan and text groups red;
// text-box labels blue.
ColorMap debug_rect_colors();
ColorMap debug_text_colors();

}  // namespace veltrin
