#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/utils/minmax.hpp"

#include <algorithm>
#include <cmath>

namespace veltrin {

double bbox_area(const Rect& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

Rect bbox_union(const Rect& a, const Rect& b) {
  return {min_ignoring_nan(a.x0, b.x0), min_ignoring_nan(a.y0, b.y0), max_ignoring_nan(a.x1, b.x1),
          max_ignoring_nan(a.y1, b.y1)};
}

double bbox_expand_area(const Rect& current, const Rect& add) {
  return bbox_area(bbox_union(current, add)) - bbox_area(current);
}

NodeStats NodeStats::from_bbox_and_id(const Rect& bbox, std::uint64_t id) {
  const double w = bbox.x1 - bbox.x0;
  const double h = bbox.y1 - bbox.y0;
  return {bbox, w, h, w * h, id, kNoSecondId};
}

NodeStats NodeStats::merge(const NodeStats& a, const NodeStats& b) {
  // The two smallest of four ids, a repeated value counting twice. Each side is already ordered
  // (min <= second), so the smallest is the smaller minimum and the runner-up is the smaller of
  // the other minimum and the winning side's second.
  const bool a_first = a.min_py_id <= b.min_py_id;
  const std::uint64_t min_id = a_first ? a.min_py_id : b.min_py_id;
  const std::uint64_t second = a_first ? std::min(b.min_py_id, a.second_min_py_id)
                                       : std::min(a.min_py_id, b.second_min_py_id);
  return {bbox_union(a.bbox, b.bbox),
          min_ignoring_nan(a.min_w, b.min_w),
          min_ignoring_nan(a.min_h, b.min_h),
          max_ignoring_nan(a.max_area, b.max_area),
          min_id,
          second};
}

NodeStats stats_of(std::span<const BBoxId> elements, std::span<const std::size_t> positions) {
  const BBoxId& first = elements[positions.front()];
  NodeStats stats = NodeStats::from_bbox_and_id(first.bbox, first.py_id);
  for (std::size_t p : positions.subspan(1)) {
    stats = NodeStats::merge(stats, NodeStats::from_bbox_and_id(elements[p].bbox,
                                                                 elements[p].py_id));
  }
  return stats;
}

std::int64_t calc_dist_lower_bound(const NodeStats& a, const NodeStats& b) {
  const double gap_x =
      max_ignoring_nan(max_ignoring_nan(a.bbox.x0, b.bbox.x0) - min_ignoring_nan(a.bbox.x1, b.bbox.x1), 0.0);
  const double gap_y =
      max_ignoring_nan(max_ignoring_nan(a.bbox.y0, b.bbox.y0) - min_ignoring_nan(a.bbox.y1, b.bbox.y1), 0.0);
  const double w_lb = gap_x + max_ignoring_nan(a.min_w, b.min_w);
  const double h_lb = gap_y + max_ignoring_nan(a.min_h, b.min_h);
  const double geometric_lb = (w_lb * h_lb - a.max_area) - b.max_area;
  // A pair's distance is never below minus the smaller area: the common box is at least as
  // large as the larger box.
  const double clamped = max_ignoring_nan(geometric_lb, -min_ignoring_nan(a.max_area, b.max_area));
  return f64_total_key(clamped);
}

void sort_by_centre(std::span<std::size_t> positions, std::span<const BBoxId> elements,
                    const Rect& divided) {
  const bool by_x = divided.x1 - divided.x0 >= divided.y1 - divided.y0;
  auto centre = [&](std::size_t p) {
    const Rect& b = elements[p].bbox;
    return f64_total_key(by_x ? (b.x0 + b.x1) * 0.5 : (b.y0 + b.y1) * 0.5);
  };
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t p, std::size_t q) { return centre(p) < centre(q); });
}

}  // namespace veltrin
