// Which characters fall into which cell of a table. A character belongs to every cell whose
// half-open box (x0 <= h < x1, top <= v < bottom) contains its centre; comparisons with NaN
// fail, so a character whose centre is not a number belongs to no cell. Table::extract
// (table.hpp) turns each cell's characters into its text.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"

namespace veltrin::table {

// A character's centre: index in the page's characters, vertical and horizontal middle.
struct CharCentre {
  CharId index = 0;
  double v_mid = 0.0;  // (top + bottom) * 0.5
  double h_mid = 0.0;  // (x0 + x1) * 0.5
};

// The page's character centres sorted once by vertical middle (then index), so each table
// reads only the characters within its own height. Centres with a NaN coordinate are left out.
class CharCentreIndex {
 public:
  explicit CharCentreIndex(std::span<const CharObj> chars);

  // The centres with top <= v_mid < bottom, in ascending (v_mid, index) order.
  std::span<const CharCentre> in_band(double top, double bottom) const;
  // How many characters the index was built from.
  std::size_t char_count() const { return char_count_; }

 private:
  std::vector<CharCentre> sorted_;
  std::size_t char_count_ = 0;
};

// The lanes of four cells (coordinates side by side) whose half-open box contains the point:
// bit k for lane k.
std::uint8_t char_in_bboxes_simd4(const double* x0, const double* x1, const double* top,
                                  const double* bottom, double h_mid, double v_mid);

// The same test for one box.
inline bool char_in_bbox_mid(const BBox& box, double h_mid, double v_mid) {
  return box.x0 <= h_mid && h_mid < box.x1 && box.top <= v_mid && v_mid < box.bottom;
}

// For every cell, the indices of the characters it contains, ascending; sweeps the band of
// `index` that the cells span from top to bottom.
std::vector<std::vector<CharId>> assign_chars_to_cells(std::span<const BBox> cells,
                                                       const CharCentreIndex& index);

}  // namespace veltrin::table
