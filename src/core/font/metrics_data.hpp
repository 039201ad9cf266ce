// The generated data behind the standard-14 metrics (tools/gen_font_metrics.py): per font name,
// its width set, sorted by key, and its ascent and descent.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veltrin::metrics_data {

struct WidthEntry {
  char32_t key;  // a character; for ZapfDingbats the number n of the glyph "a<n>"
  std::uint16_t width;
};

struct FontEntry {
  std::string_view name;
  std::span<const WidthEntry> widths;
  double ascent;
  double descent;
};

// The 26 names: the 14 standard fonts, then the aliases.
std::span<const FontEntry> fonts();

}  // namespace veltrin::metrics_data
