// Plain geometric values shared by the matrix helpers, the plane index and the layout code.
#pragma once

#include <concepts>

namespace veltrin {

struct Point {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point&) const = default;
};

// (x0, y0, x1, y1) in PDF user space; nothing here assumes x0 <= x1 or y0 <= y1.
struct Rect {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool operator==(const Rect&) const = default;
};

// The affine map (x, y) -> (a*x + c*y + e, b*x + d*y + f); default-constructed it is the identity.
struct Matrix {
  double a = 1.0;
  double b = 0.0;
  double c = 0.0;
  double d = 1.0;
  double e = 0.0;
  double f = 0.0;
  bool operator==(const Matrix&) const = default;
};

inline constexpr Matrix MATRIX_IDENTITY{};

// An item that can tell its bounding box. The plane reads it once, when the item enters.
template <typename T>
concept HasBBox = requires(const T& item) {
  { item.bbox() } -> std::convertible_to<Rect>;
};

}  // namespace veltrin
