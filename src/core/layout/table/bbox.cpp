/*
 * Intersects two boxes by taking the larger near sides and smaller far sides, then tests the
 * result for positive width and height to build the strict overlap test.
 */
#include "core/layout/table/bbox.hpp"

#include <cmath>

namespace veltrin::table {

std::optional<BBox> bbox_overlap(const BBox& a, const BBox& b) {
  const BBox o{std::fmax(a.x0, b.x0), std::fmax(a.top, b.top), std::fmin(a.x1, b.x1),
               std::fmin(a.bottom, b.bottom)};
  const double w = o.x1 - o.x0;
  if (!(w >= 0.0)) return std::nullopt;
  const double h = o.bottom - o.top;
  if (!(h >= 0.0)) return std::nullopt;
  // For example, boxes {0,0,1,1} and {1,0,2,1} give o = {1,0,1,1}, with w 0 and h 1, so a box is
  // returned; {1,1,2,2} gives w = h = 0 and none.
  if (!(w + h > 0.0)) return std::nullopt;
  return o;
}

bool bbox_overlap_strict(const BBox& a, const BBox& b) {
  const std::optional<BBox> o = bbox_overlap(a, b);
  return o && o->x1 > o->x0 && o->bottom > o->top;
}

}  // namespace veltrin::table
