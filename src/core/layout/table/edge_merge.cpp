#include "core/layout/table/edge_merge.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <span>
#include <utility>

#include "core/layout/table/cluster.hpp"
#include "core/layout/table/float_key.hpp"

namespace veltrin::table {
namespace {

// Where an edge sits across its own axis, and where it starts and ends along it.
double position(const EdgeObj& e) { return *e.orientation == Orientation::Vertical ? e.x0 : e.top; }
double start_of(const EdgeObj& e, Orientation o) {
  return o == Orientation::Vertical ? e.top : e.x0;
}
double end_of(const EdgeObj& e, Orientation o) {
  return o == Orientation::Vertical ? e.bottom : e.x1;
}

// A new end, and the length along the axis measured from the edge's own start.
void extend_to(EdgeObj& e, Orientation o, double new_end) {
  if (o == Orientation::Vertical) {
    e.bottom = new_end;
    e.height = e.bottom - e.top;
  } else {
    e.x1 = new_end;
    e.width = e.x1 - e.x0;
  }
}

// Moves every edge of each cluster by the difference between the cluster's mean and the edge's
// own position. The difference is added, not the mean assigned, so both ends move alike.
std::vector<EdgeObj> snap_to_means(const std::vector<EdgeObj>& edges, double tolerance,
                                   double EdgeObj::*pos, double EdgeObj::*far_side) {
  std::vector<std::vector<EdgeObj>> clusters = cluster_objects(
      edges, [pos](const EdgeObj& e) { return e.*pos; }, tolerance, false);
  std::vector<EdgeObj> out;
  out.reserve(edges.size());
  for (std::vector<EdgeObj>& cluster : clusters) {
    double sum = 0.0;
    for (const EdgeObj& e : cluster) sum += e.*pos;
    const double mean = sum / static_cast<double>(cluster.size());
    for (EdgeObj& e : cluster) {
      const double d = mean - e.*pos;
      e.*pos = e.*pos + d;
      e.*far_side = e.*far_side + d;
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace

std::vector<EdgeObj> snap_edges(const std::vector<EdgeObj>& edges, double x_tolerance,
                                double y_tolerance) {
  std::vector<EdgeObj> v;
  std::vector<EdgeObj> h;
  for (const EdgeObj& e : edges) {
    if (e.orientation == Orientation::Vertical) v.push_back(e);
    if (e.orientation == Orientation::Horizontal) h.push_back(e);
  }
  if (x_tolerance > 0.0) v = snap_to_means(v, x_tolerance, &EdgeObj::x0, &EdgeObj::x1);
  if (y_tolerance > 0.0) h = snap_to_means(h, y_tolerance, &EdgeObj::top, &EdgeObj::bottom);
  v.insert(v.end(), h.begin(), h.end());
  return v;
}

std::vector<EdgeObj> join_edge_group(std::span<const EdgeObj> edges, Orientation orientation,
                                     double tolerance) {
  std::vector<const EdgeObj*> sorted;
  sorted.reserve(edges.size());
  for (const EdgeObj& e : edges) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [orientation](const EdgeObj* a, const EdgeObj* b) {
                     return f64_less(start_of(*a, orientation), start_of(*b, orientation));
                   });

  std::vector<EdgeObj> out;
  for (const EdgeObj* e : sorted) {
    // The bound is inclusive; a NaN anywhere fails it and starts a new edge.
    if (!out.empty() && start_of(*e, orientation) <= end_of(out.back(), orientation) + tolerance) {
      const double e_end = end_of(*e, orientation);
      if (e_end > end_of(out.back(), orientation)) extend_to(out.back(), orientation, e_end);
    } else {
      out.push_back(*e);
    }
  }
  return out;
}

std::vector<EdgeObj> merge_edges(std::vector<EdgeObj> edges, double snap_x_tolerance,
                                 double snap_y_tolerance, double join_x_tolerance,
                                 double join_y_tolerance) {
  // A NaN tolerance is not positive and leaves snapping off.
  if (snap_x_tolerance > 0.0 || snap_y_tolerance > 0.0) {
    edges = snap_edges(edges, snap_x_tolerance, snap_y_tolerance);
  }
  // Joining needs exactly equal positions (under -0.0 == 0.0); snapping is what brings nearly
  // equal ones together. Sorting by (orientation, position, input index) gives the join groups
  // in key order, horizontal first, each holding its edges in input order.
  struct Slot {
    Orientation orientation;
    KeyF64 position;
    std::size_t index;
    auto operator<=>(const Slot&) const = default;
  };
  std::vector<Slot> slots;
  slots.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!edges[i].orientation) continue;
    slots.push_back({*edges[i].orientation, key_f64(position(edges[i])), i});
  }
  std::sort(slots.begin(), slots.end());

  std::vector<EdgeObj> out;
  out.reserve(slots.size());
  std::vector<EdgeObj> group;
  for (std::size_t first = 0; first < slots.size();) {
    const Orientation o = slots[first].orientation;
    group.clear();
    std::size_t last = first;
    for (; last < slots.size() && slots[last].orientation == o &&
           slots[last].position == slots[first].position;
         ++last) {
      group.push_back(std::move(edges[slots[last].index]));
    }
    const double tolerance = o == Orientation::Horizontal ? join_x_tolerance : join_y_tolerance;
    const std::vector<EdgeObj> joined = join_edge_group(group, o, tolerance);
    out.insert(out.end(), joined.begin(), joined.end());
    first = last;
  }
  return out;
}

}  // namespace veltrin::table
