// Built-in advance widths, ascent and descent of the 14 standard fonts and of 12 common alias
// names, for text in fonts that carry no widths of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/objects.hpp"

namespace veltrin {

struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  // Character -> width in thousandths of text space. ZapfDingbats is keyed by glyph number
  // (n for the glyph "a<n>") instead.
  std::unordered_map<char32_t, std::uint32_t> widths;
};

using FontMetricsTable = std::unordered_map<std::string, FontMetrics, TextHash, std::equal_to<>>;

// FONT_METRICS: the 26 names, built at the first call (by one thread; the others wait) and
// read-only afterwards.
const FontMetricsTable& font_metrics();

// The entry of exactly that name (no case folding, trimming or subset-prefix removal), or null.
// The pointer stays valid for the life of the program.
const FontMetrics* get_font_metrics(std::string_view name);

}  // namespace veltrin
