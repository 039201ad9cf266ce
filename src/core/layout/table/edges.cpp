/*
 * Builds edge records from a rectangle's box and from a polyline's points: rectangle sides always
 * get a fixed orientation, while polyline segments get one only when nearly axis-aligned.
 */
#include "core/layout/table/edges.hpp"

#include <cmath>
#include <limits>
#include <optional>

namespace veltrin::table {

std::vector<EdgeObj> rect_to_edges(const BBox& r) {
  const double w = r.x1 - r.x0;
  const double h = r.bottom - r.top;
  constexpr auto kH = Orientation::Horizontal;
  constexpr auto kV = Orientation::Vertical;
  // Each side has zero thickness: horizontal sides have top equal to bottom and height 0, vertical
  // sides have x0 equal to x1 and width 0.
  return {
      EdgeObj{r.x0, r.x1, r.top, r.top, w, 0.0, kH, kRectEdge},
      EdgeObj{r.x0, r.x1, r.bottom, r.bottom, w, 0.0, kH, kRectEdge},
      EdgeObj{r.x0, r.x0, r.top, r.bottom, 0.0, h, kV, kRectEdge},
      EdgeObj{r.x1, r.x1, r.top, r.bottom, 0.0, h, kV, kRectEdge},
  };
}

std::vector<EdgeObj> curve_to_edges(std::span<const Point> points, std::string_view object_type) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  std::vector<EdgeObj> edges;
  // An empty or single-point list has no segment, so it gives no edges.
  if (points.size() < 2) return edges;
  edges.reserve(points.size() - 1);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1];
    const Point b = points[i];
    std::optional<Orientation> orientation;
    // Vertical is tested first, so a segment of zero length counts as vertical.
    if (std::fabs(a.x - b.x) < eps) {
      orientation = Orientation::Vertical;
    } else if (std::fabs(a.y - b.y) < eps) {
      orientation = Orientation::Horizontal;
    }
    EdgeObj e;
    // fmin and fmax order each pair, so direction does not matter: (5,2) to (1,2) gives x0 1, x1
    // 5, top and bottom 2, width 4, horizontal.
    e.x0 = std::fmin(a.x, b.x);
    e.x1 = std::fmax(a.x, b.x);
    e.top = std::fmin(a.y, b.y);
    e.bottom = std::fmax(a.y, b.y);
    e.width = std::fabs(e.x1 - e.x0);
    e.height = std::fabs(e.bottom - e.top);
    e.orientation = orientation;
    e.object_type = object_type;
    edges.push_back(e);
  }
  return edges;
}

}  // namespace veltrin::table
