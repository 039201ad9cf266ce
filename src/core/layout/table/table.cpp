#include "core/layout/table/table.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <limits>
#include <unordered_map>

#include "core/layout/table/float_key.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin::table {
namespace {

// Cells whose group coordinates differ by less than this share a row (or column).
constexpr double kEpsilon = 2.220446049250313e-16;

}  // namespace

BBox Table::bbox() const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  BBox box{inf, inf, -inf, -inf};
  for (const BBox& c : cells) {
    box.x0 = std::fmin(box.x0, c.x0);
    box.top = std::fmin(box.top, c.top);
    box.x1 = std::fmax(box.x1, c.x1);
    box.bottom = std::fmax(box.bottom, c.bottom);
  }
  return box;
}

std::vector<CellGroup> Table::rows() const { return get_rows_or_cols(*this, true); }

std::vector<CellGroup> get_rows_or_cols(const Table& table, bool rows) {
  std::vector<CellGroup> out;
  if (table.cells.empty()) return out;
  // `slot_of` gives the coordinate that sets a cell's slot, `group_of` the one that groups.
  double BBox::*const slot_of = rows ? &BBox::x0 : &BBox::top;
  double BBox::*const group_of = rows ? &BBox::top : &BBox::x0;

  std::vector<BBox> sorted = table.cells;
  std::stable_sort(sorted.begin(), sorted.end(), [=](const BBox& a, const BBox& b) {
    const std::strong_ordering first = key_f64(a.*group_of) <=> key_f64(b.*group_of);
    if (first != 0) return first < 0;
    return f64_less(a.*slot_of, b.*slot_of);
  });

  // The distinct positions in ascending order, each numbered by its slot.
  std::vector<double> positions;
  positions.reserve(table.cells.size());
  for (const BBox& c : table.cells) positions.push_back(c.*slot_of);
  std::stable_sort(positions.begin(), positions.end(), f64_less);
  positions.erase(std::unique(positions.begin(), positions.end(),
                              [](double a, double b) { return key_f64(a) == key_f64(b); }),
                  positions.end());
  std::unordered_map<KeyF64, std::size_t> slot_index;
  slot_index.reserve(positions.size());
  for (std::size_t s = 0; s < positions.size(); ++s) slot_index.emplace(key_f64(positions[s]), s);

  // Each cell is compared with the one before it, not with the first of its group.
  double last_key = sorted.front().*group_of;
  out.push_back({std::vector<std::optional<BBox>>(positions.size())});
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const BBox& c = sorted[k];
    if (k > 0) {
      if (!(std::fabs(c.*group_of - last_key) < kEpsilon)) {
        out.push_back({std::vector<std::optional<BBox>>(positions.size())});
      }
      last_key = c.*group_of;
    }
    // A later cell at the same position replaces the earlier one.
    const auto slot = slot_index.find(key_f64(c.*slot_of));
    if (slot == slot_index.end()) fatal_error("get_rows_or_cols: cell position without a slot");
    out.back().cells[slot->second] = c;
  }
  return out;
}

}  // namespace veltrin::table
