// Cleaning edges before intersections are sought: edges that lie nearly on one line are snapped
// onto a common position, then collinear edges with small gaps are joined into one.
#pragma once

#include <span>
#include <vector>

#include "core/layout/table/records.hpp"

namespace veltrin::table {

// Snaps (when either snap tolerance is positive), then joins the edges at exactly equal
// positions. Edges without orientation are dropped. Horizontal edges come first, ascending by
// top then x0; then vertical edges, ascending by x0 then top. Horizontal edges join under
// join_x_tolerance, vertical ones under join_y_tolerance.
std::vector<EdgeObj> merge_edges(std::vector<EdgeObj> edges, double snap_x_tolerance,
                                 double snap_y_tolerance, double join_x_tolerance,
                                 double join_y_tolerance);

// Vertical edges clustered by x0 (when x_tolerance > 0) and horizontal edges by top (when
// y_tolerance > 0) each move by the difference to their cluster's mean; widths and heights stay.
// Returns the vertical edges, then the horizontal ones, each in cluster order.
std::vector<EdgeObj> snap_edges(const std::vector<EdgeObj>& edges, double x_tolerance,
                                double y_tolerance);

// Edges of one orientation at one position, sorted by start; each edge that starts no further
// than `tolerance` past the current edge's end extends it. A joined edge keeps the fields of
// the first edge of its run except its end and its length.
std::vector<EdgeObj> join_edge_group(std::span<const EdgeObj> edges, Orientation orientation,
                                     double tolerance);

}  // namespace veltrin::table
