// Grouping text lines into text boxes. Two lines are neighbours when the second lies within
// line_margin times the first's size across the reading direction, has about the same size and
// shares its start, end or centre; a box is the closure of that relation over shared members.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/params.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// What one line looks for: the tolerance d (line_margin times its height, or its width when it
// is vertical) and its box widened by d across the reading direction.
struct NeighbourQuery {
  double tolerance;
  Rect query;
};
NeighbourQuery neighbour_query(const LayoutArena& arena, LineId line, double line_margin);

// Whether `candidate` has `line`'s orientation, a size within `tolerance` of it, and a start,
// end or centre within `tolerance` of its own. Equality passes; a NaN fails its test.
bool arena_lines_aligned(const LayoutArena& arena, LineId line, LineId candidate,
                         double tolerance);

// Groups the lines into boxes, appends the boxes to the arena and returns their ids. Boxes come
// in the order of their earliest line; inside a box the lines stand in the order in which the
// grouping gathered them. Every line lands in exactly one box.
//
// Each line, in turn, gathers its neighbours in ascending position; a neighbour that already
// belongs to a box brings that whole box along. The cost is O(n log n) plus the neighbour
// pairs: candidates come from a spatial index, and boxes are merged by splicing linked lists.
//
// The neighbour pairs examined are bounded by limits::kMaxLineNeighbourPairs; the overload
// takes the bound as an argument. Once it is used up, the remaining lines gather no neighbours.
std::vector<BoxId> group_textlines_arena(const LAParams& params, LayoutArena& arena,
                                         std::span<const LineId> lines);
std::vector<BoxId> group_textlines_arena(const LAParams& params, LayoutArena& arena,
                                         std::span<const LineId> lines,
                                         std::size_t max_neighbour_pairs);

}  // namespace veltrin
