// The one conversion from double to an integer type: truncation toward zero, saturating at the
// type's limits, NaN giving 0. A plain static_cast of a NaN or out-of-range double is undefined.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace veltrin {

template <std::integral I>
constexpr I saturating_cast(double value) {
  if (value != value) return 0;  // NaN
  // max + 1 and min are powers of two (or zero), exact as doubles, so the comparisons are exact.
  constexpr double upper = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  constexpr double lower = static_cast<double>(std::numeric_limits<I>::min());
  if (value >= upper) return std::numeric_limits<I>::max();
  if (value <= lower) return std::numeric_limits<I>::min();
  return static_cast<I>(value);
}

}  // namespace veltrin
