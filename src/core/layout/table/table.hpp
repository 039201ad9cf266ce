// A found table: its cells, its bounding box, its rows with one slot per column position, and
// the text of its cells.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {

class CharCentreIndex;

// A table as text: rows top to bottom, one entry per column slot, nothing where the row has no
// cell there, else the cell's text (possibly empty).
using TableText = std::vector<std::vector<std::optional<std::string>>>;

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

  // The text of every cell of rows(), from the characters whose centre lies in the cell's
  // half-open box (x0 <= centre < x1, top <= centre < bottom), assembled in plain or layout mode
  // as `text_settings.layout` says. A cell without characters gives "". The characters' texts
  // are read through `arena`. (cell_text.cpp)
  TableText extract(std::span<const CharObj> chars, const TextSettings& text_settings,
                    const ArenaLookup& arena) const;
  // The same with the characters' centres already sorted, as the finder does once per page for
  // all its tables. `index` must be built from `chars`.
  TableText extract(std::span<const CharObj> chars, const CharCentreIndex& index,
                    const TextSettings& text_settings, const ArenaLookup& arena) const;
};

// The table cut into rows (`rows` true: grouped by top, slots at the x0 positions) or columns
// (grouped by x0, slots at the top positions). Cells are taken in (group coordinate, slot
// coordinate) order; a cell joins the current group when its group coordinate is within 2^-52
// of the previous cell's, so a group may drift. Of two cells of one group at the same position,
// the later one fills the slot.
std::vector<CellGroup> get_rows_or_cols(const Table& table, bool rows);

}  // namespace veltrin::table
