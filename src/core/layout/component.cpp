#include "core/layout/component.hpp"

#include <cmath>

namespace veltrin {
namespace {

double edge_gap(double a0, double a1, double b0, double b1) {
  return std::fmin(std::fabs(a0 - b1), std::fabs(a1 - b0));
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

void LTComponent::include(const LTComponent& b) {
  x0 = std::fmin(x0, b.x0);
  y0 = std::fmin(y0, b.y0);
  x1 = std::fmax(x1, b.x1);
  y1 = std::fmax(y1, b.y1);
}

void LTComponent::include_point(const Point& p) {
  x0 = std::fmin(x0, p.x);
  y0 = std::fmin(y0, p.y);
  x1 = std::fmax(x1, p.x);
  y1 = std::fmax(y1, p.y);
}

}  // namespace veltrin
