#include "core/utils/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veltrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Matrix, ProductsTranslationsAndPoints) {
  const Matrix scale{2, 0, 0, 2, 0, 0};
  const Matrix move{1, 0, 0, 1, 5, 7};
  EXPECT_EQ(mult_matrix(scale, move), (Matrix{2, 0, 0, 2, 5, 7}));  // scale first, then move
  EXPECT_EQ(mult_matrix(move, scale), (Matrix{2, 0, 0, 2, 10, 14}));
  const Matrix general{1, 2, 3, 4, 5, 6};
  const Matrix other{7, 8, 9, 10, 11, 12};
  // (x, y) through `general` and then `other` equals (x, y) through the product.
  const Point p{0.5, -3};
  EXPECT_EQ(apply_matrix_pt(mult_matrix(general, other), p),
            apply_matrix_pt(other, apply_matrix_pt(general, p)));
  EXPECT_EQ(mult_matrix(general, other), (Matrix{25, 28, 57, 64, 100, 112}));

  EXPECT_EQ(translate_matrix(Matrix{1, 0, 0, 1, 10, 20}, {1, 2}), (Matrix{1, 0, 0, 1, 11, 22}));
  EXPECT_EQ(translate_matrix(Matrix{0, 1, -1, 0, 10, 20}, {1, 2}), (Matrix{0, 1, -1, 0, 8, 21}));
  EXPECT_EQ(apply_matrix_pt(MATRIX_IDENTITY, {3, 4}), (Point{3, 4}));
  EXPECT_EQ(apply_matrix_pt(Matrix{0, 1, -1, 0, 0, 0}, {1, 0}), (Point{0, 1}));
}

TEST(Matrix, RectangleBoundsSortCornersAndIgnoreNaN) {
  struct Case {
    Matrix m;
    Rect in;
    Rect out;
  };
  const Case cases[] = {
      {{0, 1, -1, 0, 0, 0}, {0, 0, 2, 1}, {-1, 0, 0, 2}},  // a quarter turn
      {MATRIX_IDENTITY, {5, 6, 1, 2}, {1, 2, 5, 6}},        // an inverted box comes back sorted
      {{2, 0, 0, -1, 1, 1}, {0, 0, 1, 1}, {1, 0, 3, 1}},
      {MATRIX_IDENTITY, {kNaN, 0, 4, 1}, {4, 0, 4, 1}},      // NaN corners are ignored
  };
  for (const auto& c : cases) EXPECT_EQ(apply_matrix_rect(c.m, c.in), c.out);
  const Rect all_nan = apply_matrix_rect(MATRIX_IDENTITY, {kNaN, kNaN, kNaN, kNaN});
  EXPECT_TRUE(std::isnan(all_nan.x0) && std::isnan(all_nan.y1));
}

// With u = 1 + 2^-27, u*u = 1 + 2^-26 + 2^-54 rounds to 1 + 2^-26 as a plain product, so
// u*u - (1 + 2^-26) is 2^-54 when fused and 0 when not. Each operation must fuse exactly the
// product its definition names, and round the other one first.
TEST(Matrix, FusedMultiplyAddsInTheirFixedOrder) {
  const double u = 1 + std::ldexp(1.0, -27);
  const double v = -(1 + std::ldexp(1.0, -26));
  const double tiny = std::ldexp(1.0, -54);
  ASSERT_EQ(u * u + v, 0.0);  // the unfused result, so the test can tell the two apart

  // x' = e + fma(a, x, c*y): a*x is fused.
  EXPECT_EQ(apply_matrix_pt(Matrix{u, 0, 1, 0, 0, 0}, {u, v}).x, tiny);
  // Fusing c*y instead would give 0.
  EXPECT_EQ(apply_matrix_pt(Matrix{1, 0, u, 0, 0, 0}, {v, u}).x, 0.0);
  // y' = f + fma(b, x, d*y).
  EXPECT_EQ(apply_matrix_pt(Matrix{0, u, 0, 1, 0, 0}, {u, v}).y, tiny);
  EXPECT_EQ(translate_matrix(Matrix{u, u, 1, 1, 0, 0}, {u, v}), (Matrix{u, u, 1, 1, tiny, tiny}));

  // a = fma(a0, a1, c0*b1): a0*a1 fused, c0*b1 rounded.
  EXPECT_EQ(mult_matrix(Matrix{u, v, 0, 0, 0, 0}, Matrix{u, 0, 1, 0, 0, 0}).a, tiny);
  // b = fma(b0, a1, d0*b1).
  EXPECT_EQ(mult_matrix(Matrix{u, v, 0, 0, 0, 0}, Matrix{0, u, 0, 1, 0, 0}).b, tiny);
  // c = fma(a0, c1, c0*d1), d = fma(b0, c1, d0*d1).
  EXPECT_EQ(mult_matrix(Matrix{0, 0, u, v, 0, 0}, Matrix{u, u, 1, 1, 0, 0}),
            (Matrix{0, 0, tiny, tiny, 0, 0}));
  // e = fma(a0, e1, c0*f1) + e0, f = fma(b0, e1, d0*f1) + f0; the offset is added last.
  EXPECT_EQ(mult_matrix(Matrix{0, 0, 0, 0, u, v}, Matrix{u, u, 1, 1, 0, 0}),
            (Matrix{0, 0, 0, 0, tiny, tiny}));
  // Adding the offset inside the fused operation would lose it in the rounding of v + tiny.
  EXPECT_EQ(mult_matrix(Matrix{0, 0, 0, 0, u, v}, Matrix{u, u, 1, 1, tiny, tiny}),
            (Matrix{0, 0, 0, 0, 2 * tiny, 2 * tiny}));
  // The fused order in the other operand: fma(c0, b1, a0*a1) would give 0 here.
  EXPECT_EQ(mult_matrix(Matrix{v, u, 0, 0, 0, 0}, Matrix{1, 0, u, 0, 0, 0}).a, 0.0);
}

}  // namespace
}  // namespace veltrin
