// Minimum and maximum that ignore a NaN operand, inline. For two numbers they give what glibc's
// std::fmin and std::fmax give on x86-64, bit for bit: the smaller (larger) one, and the second
// operand when they compare equal (so fmin(0.0, -0.0) is -0.0 and fmin(-0.0, 0.0) is 0.0).
// With a NaN operand they call std::fmin / std::fmax themselves. Layout code calls them per
// glyph and per box, where a library call for each would cost more than the comparison.
#pragma once

#include <cmath>

namespace veltrin {

inline double min_ignoring_nan(double a, double b) {
  if (a < b) return a;
  if (b <= a) return b;
  return std::fmin(a, b);
}

inline double max_ignoring_nan(double a, double b) {
  if (a > b) return a;
  if (b >= a) return b;
  return std::fmax(a, b);
}

}  // namespace veltrin
