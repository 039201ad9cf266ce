/*
 * Computes figure boxes: a form rectangle's four corners are mapped through the figure's matrix
 * and enclosed in one box, which becomes the figure container's box.
 */
#include "core/layout/container.hpp"

#include <array>
#include <cmath>

namespace veltrin {

LTComponent figure_box(const FormRect& rect, const Matrix& m) {
  const double x0 = rect.x;
  const double y0 = rect.y;
  const double x1 = rect.x + rect.width;
  const double y1 = rect.y + rect.height;
  const std::array<Point, 4> corners{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
  LTComponent box = LTComponent::empty_box();
  for (const Point& p : corners) {
    const double cy = m.c * p.y;
    const double dy = m.d * p.y;
    // The mapped corner is x' = a·x + c·y + e and y' = b·x + d·y + f. All four corners are needed
    // because a rotation or skew moves the extremes.
    box.include_point({std::fma(m.a, p.x, cy) + m.e, std::fma(m.b, p.x, dy) + m.f});
  }
  return box;
}

LTFigure::LTFigure(std::string_view name_, const FormRect& rect, const Matrix& matrix_)
    : container(figure_box(rect, matrix_).bbox()), name(name_), matrix(matrix_) {}

}  // namespace veltrin
