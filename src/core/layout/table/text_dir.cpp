/*
 * Derives per-direction sort keys for characters, compares them in the total float order of table
 * sorts, and picks the character and line directions of upright or rotated text from the text
 * settings.
 */
#include "core/layout/table/text_dir.hpp"

#include <compare>

#include "core/layout/table/float_key.hpp"

namespace veltrin::table {

std::pair<double, double> get_char_sort_key(TextDir direction, const CharObj& c) {
  switch (direction) {
    case TextDir::Ttb:
      return {c.top, c.bottom};
    case TextDir::Btt:
      // Both components are negated so that a lower character sorts first; a character with top 10
      // and height 5 gives (-15, -10).
      return {-(c.top + c.height), -c.top};
    case TextDir::Ltr:
      return {c.x0, c.x0};
    case TextDir::Rtl:
      return {-c.x1, -c.x0};
  }
  // Reached only for a value outside the four named directions; it falls back to Ttb's key.
  return {c.top, c.bottom};
}

bool char_sort_key_less(const std::pair<double, double>& a, const std::pair<double, double>& b) {
  const std::strong_ordering first = key_f64(a.first) <=> key_f64(b.first);
  if (first != 0) return first < 0;
  return f64_less(a.second, b.second);
}

TextDir get_char_dir(bool upright, const TextSettings& settings) {
  if (upright) return settings.horizontal_ltr ? settings.char_dir : TextDir::Rtl;
  if (!settings.vertical_ttb) return TextDir::Btt;
  // With char_dir_rotated unset, rotated characters follow line_dir.
  return settings.char_dir_rotated.value_or(settings.line_dir);
}

TextDir get_line_dir(bool upright, const TextSettings& settings) {
  return upright ? settings.line_dir : settings.line_dir_rotated.value_or(settings.char_dir);
}

}  // namespace veltrin::table
