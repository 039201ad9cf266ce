// Directions of table text. Lines follow each other along a line direction and characters along
// a character direction; each direction gives one number that grows along it, by which lines
// are clustered and words ordered.
#pragma once

#include <utility>

#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {

// Ttb: top; Btt: -bottom; Ltr: x0; Rtl: -x1. For any record with x0, x1, top and bottom.
template <typename Box>
double get_line_cluster_key(TextDir direction, const Box& box) {
  switch (direction) {
    case TextDir::Ttb:
      return box.top;
    case TextDir::Btt:
      return -box.bottom;
    case TextDir::Ltr:
      return box.x0;
    case TextDir::Rtl:
      return -box.x1;
  }
  return box.top;
}

// The order of characters along a direction, compared first component first. Btt reads the
// height rather than the bottom, so a character whose height disagrees with its box sorts by
// what its font says.
std::pair<double, double> get_char_sort_key(TextDir direction, const CharObj& c);

// True when key a comes before key b: lexicographic, each component in the total order of
// table sorts (NaN after every number).
bool char_sort_key_less(const std::pair<double, double>& a, const std::pair<double, double>& b);

// The character direction of upright or rotated text: upright text reads along char_dir (or
// right to left when horizontal_ltr is clear), rotated text along char_dir_rotated or else
// line_dir (or bottom to top when vertical_ttb is clear).
TextDir get_char_dir(bool upright, const TextSettings& settings);

// The line direction of upright text (line_dir) or rotated text (line_dir_rotated, else
// char_dir).
TextDir get_line_dir(bool upright, const TextSettings& settings);

// True for the directions along which lines stack vertically, where y_tolerance applies.
inline bool is_vertical_dir(TextDir direction) {
  return direction == TextDir::Ttb || direction == TextDir::Btt;
}

}  // namespace veltrin::table
