// A found table: its cells, its bounding box, and its rows with one slot per column position.
#pragma once

#include <optional>
#include <vector>

#include "core/layout/table/bbox.hpp"

namespace veltrin::table {

// One row (or column) of a table: one slot per position of the table, in ascending order of
// position, holding the cell that begins there or nothing.
struct CellGroup {
  std::vector<std::optional<BBox>> cells;
  bool operator==(const CellGroup&) const = default;
};

struct Table {
  // In the order the grouping reached them; never empty for a table the finder reports.
  std::vector<BBox> cells;

  // The least x0 and top and the greatest x1 and bottom of the cells; a NaN coordinate never
  // replaces a number.
  BBox bbox() const;

  // The rows top to bottom; a cell spanning several columns fills the slot of its own x0 only.
  std::vector<CellGroup> rows() const;
};

// The table cut into rows (`rows` true: grouped by top, slots at the x0 positions) or columns
// (grouped by x0, slots at the top positions). Cells are taken in (group coordinate, slot
// coordinate) order; a cell joins the current group when its group coordinate is within 2^-52
// of the previous cell's, so a group may drift. Of two cells of one group at the same position,
// the later one fills the slot.
std::vector<CellGroup> get_rows_or_cols(const Table& table, bool rows);

}  // namespace veltrin::table
