// Cells from intersection points: for each point, the smallest rectangle whose four corners are
// intersection points and whose four sides each lie along one ruling edge. No tolerance applies
// here: points and corners match on exact values, edges on the exact bits of their boxes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/intersections.hpp"
#include "core/limits.hpp"

namespace veltrin::table {

// The order in which edge keys are sorted for merging: the four words as unsigned integers,
// lexicographically. It is not the numeric order of the coordinates.
inline const std::array<std::uint64_t, 4>& edge_id_key(const BBoxKey& key) { return key.words; }

// Sorts the keys by edge_id_key and drops repeats.
void sort_dedup_edge_ids(std::vector<BBoxKey>& keys);

// True when two key lists, each sorted by edge_id_key, share a key.
bool edge_lists_intersect(std::span<const BBoxKey> a, std::span<const BBoxKey> b);

// One cell per intersection point at most, taken in ascending point order (x, then y, NaN
// above every number): among the points further down the point's vertical edges and further
// right along its horizontal edges, the nearest bottom first, then the nearest right side,
// whose fourth corner is itself a point joined to both by one edge each. Two points are joined
// only when one and the same edge (by the bits of its box) passes through both, so a side made
// of two collinear edges meeting end to end joins nothing. Cells come in ascending order of
// their top-left corner. When trying the candidate corners takes more than `max_steps` steps
// (one per point below tried, one per point to the right tried against it), there are no cells.
std::vector<BBox> intersections_to_cells(const EdgeStore& store,
                                         const IntersectionMap& intersections,
                                         std::size_t max_steps = limits::kMaxCellSearchSteps);

}  // namespace veltrin::table
