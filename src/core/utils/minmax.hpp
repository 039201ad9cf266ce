// Minimum and maximum that ignore a NaN operand, inline, with a fixed answer for every pair:
// the smaller (larger) number; of two that compare equal (0.0 and -0.0) the second; a NaN
// operand is ignored; of two NaNs the first. That is what the C library's fmin and fmax give
// when called with the operands in this order. (A std::fmin call does not pin that down: the
// compiler takes the function to be commutative and may pass the operands either way round.)
// Layout code calls them per glyph and per box, where a library call would cost more than the
// comparison.
#pragma once

namespace veltrin {

inline double min_ignoring_nan(double a, double b) {
  if (a < b) return a;
  if (b <= a) return b;
  return b != b ? a : b;  // unordered: a NaN on one side at least
}

inline double max_ignoring_nan(double a, double b) {
  if (a > b) return a;
  if (b >= a) return b;
  return b != b ? a : b;
}

}  // namespace veltrin
