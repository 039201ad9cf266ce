// The intersection sweep: every point where a vertical and a horizontal edge of a page meet
// within an x and a y tolerance. Edges are swept from top to bottom; the active vertical edges
// sit in x-buckets (sweep_buckets.hpp) in four-lane blocks (active_bucket.hpp), so each
// horizontal edge tests only the vertical edges near it.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "core/layout/table/point_key.hpp"
#include "core/layout/table/records.hpp"
#include "core/limits.hpp"

namespace veltrin::table {

// The page's vertical and horizontal edges in sweep order: vertical by x0, then top;
// horizontal by top, then x0 (NaN last, ties in input order). Ids index these lists.
struct EdgeStore {
  std::vector<EdgeObj> v;
  std::vector<EdgeObj> h;
};

// The pairs of edges that meet at one point, as two parallel lists in ascending order of
// (vertical id, horizontal id). An id occurs once per pair it takes part in.
struct IntersectionIdx {
  std::vector<VEdgeId> v;
  std::vector<HEdgeId> h;
  bool operator==(const IntersectionIdx&) const = default;
};

// Point (x0 of the vertical edge, top of the horizontal edge), exactly as the edges hold them,
// to the pairs meeting there. Its iteration order carries no meaning.
using IntersectionMap = std::unordered_map<PointKey, IntersectionIdx>;

struct SweepResult {
  EdgeStore store;
  IntersectionMap intersections;
};

// Vertical edge V and horizontal edge H meet at (V.x0, H.top) when V is active as the sweep
// reaches H (added at V.top - y_tol, removed at V.bottom + y_tol; at one position additions
// come before queries and queries before removals) and V.top <= H.top + y_tol,
// V.bottom >= H.top - y_tol and H.x0 - x_tol <= V.x0 <= H.x1 + x_tol. Edges without an
// orientation take no part, and vertical edges at a non-finite x0 meet nothing (both stay out of
// the sweep but the vertical ones stay in the store). An infinite x_tol, or one so large that
// twice it overflows, gives no points at all; so do more than `max_pairs` meeting pairs.
SweepResult edges_to_intersections(std::span<const EdgeObj> edges, double x_tol, double y_tol,
                                   std::size_t max_pairs = limits::kMaxIntersectionPairs);

}  // namespace veltrin::table
