// Grouping cells into tables: two cells belong to one table when a chain of cells links them in
// which each cell shares a corner point (exact coordinates, -0.0 equal to 0.0) with the next.
// Touching along part of a side without a shared corner links nothing.
#pragma once

#include <vector>

#include "core/layout/table/bbox.hpp"

namespace veltrin::table {

// The tables of a page's cells, each a list of its cells in breadth-first order from its
// lowest-indexed cell. Tables come top to bottom by their highest cell (left to right for
// equal tops); cells linked to no other cell form no table.
std::vector<std::vector<BBox>> cells_to_tables(std::vector<BBox> cells);

}  // namespace veltrin::table
