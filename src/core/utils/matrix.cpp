/*
 * Composes affine matrices and maps points and rectangles through them; apply_matrix_rect builds
 * on apply_matrix_pt, and translate_matrix keeps the linear part while moving the origin.
 */
#include "core/utils/matrix.hpp"

#include <cmath>

#include "core/utils/minmax.hpp"

namespace veltrin {

// With m1 first and then m0, the new a is m0.a*m1.a + m0.c*m1.b, read off from x'' = m0.a*x' +
// m0.c*y' + m0.e.
Matrix mult_matrix(const Matrix& m1, const Matrix& m0) {
  return Matrix{
      std::fma(m0.a, m1.a, m0.c * m1.b),
      std::fma(m0.b, m1.a, m0.d * m1.b),
      std::fma(m0.a, m1.c, m0.c * m1.d),
      std::fma(m0.b, m1.c, m0.d * m1.d),
      std::fma(m0.a, m1.e, m0.c * m1.f) + m0.e,
      std::fma(m0.b, m1.e, m0.d * m1.f) + m0.f,
  };
}

Point apply_matrix_pt(const Matrix& m, Point p) {
  return Point{m.e + std::fma(m.a, p.x, m.c * p.y), m.f + std::fma(m.b, p.x, m.d * p.y)};
}

Matrix translate_matrix(const Matrix& m, Point v) {
  const Point moved = apply_matrix_pt(m, v);
  return Matrix{m.a, m.b, m.c, m.d, moved.x, moved.y};
}

Rect apply_matrix_rect(const Matrix& m, const Rect& r) {
  const Point corners[4] = {
      apply_matrix_pt(m, {r.x0, r.y0}),
      apply_matrix_pt(m, {r.x0, r.y1}),
      apply_matrix_pt(m, {r.x1, r.y0}),
      apply_matrix_pt(m, {r.x1, r.y1}),
  };
  // Seeding with the first corner and folding in the rest lets a NaN seed be replaced by the first
  // numeric corner.
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) {
    out.x0 = min_ignoring_nan(out.x0, corners[i].x);
    out.y0 = min_ignoring_nan(out.y0, corners[i].y);
    out.x1 = max_ignoring_nan(out.x1, corners[i].x);
    out.y1 = max_ignoring_nan(out.y1, corners[i].y);
  }
  return out;
}

}  // namespace veltrin
