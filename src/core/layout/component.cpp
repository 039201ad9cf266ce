/*
 * Implements box distances and overlaps on top of the inline overlap tests. Each measure is either
 * zero or the smaller gap between opposite edges, depending on whether the two intervals overlap.
 */
#include "core/layout/component.hpp"

#include <cmath>

#include "core/utils/minmax.hpp"

namespace veltrin {
namespace {

// For example, a = [0, 10] and b = [4, 20] give min(|0 - 20|, |10 - 4|) = 6.
double edge_gap(double a0, double a1, double b0, double b1) {
  return min_ignoring_nan(std::fabs(a0 - b1), std::fabs(a1 - b0));
}

}  // namespace

double LTComponent::hoverlap(const LTComponent& b) const {
  return is_hoverlap(b) ? edge_gap(x0, x1, b.x0, b.x1) : 0.0;
}

double LTComponent::hdistance(const LTComponent& b) const {
  return is_hoverlap(b) ? 0.0 : edge_gap(x0, x1, b.x0, b.x1);
}

double LTComponent::voverlap(const LTComponent& b) const {
  return is_voverlap(b) ? edge_gap(y0, y1, b.y0, b.y1) : 0.0;
}

double LTComponent::vdistance(const LTComponent& b) const {
  return is_voverlap(b) ? 0.0 : edge_gap(y0, y1, b.y0, b.y1);
}

void LTComponent::include_point(const Point& p) {
  x0 = min_ignoring_nan(x0, p.x);
  y0 = min_ignoring_nan(y0, p.y);
  x1 = max_ignoring_nan(x1, p.x);
  y1 = max_ignoring_nan(y1, p.y);
}

}  // namespace veltrin
