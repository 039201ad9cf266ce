// The inline minimum and maximum give, bit for bit, what the C library's fmin and fmax give for
// the operands in the same order: layout results compare boxes to the last bit, and signed zeros
// and NaNs reach them from real files.
#include "core/utils/minmax.hpp"

#include <gtest/gtest.h>

#include <math.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace veltrin {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Called through pointers the compiler cannot see through: a direct call it may fold on known
// operands, or make with the operands swapped.
double (*volatile library_min)(double, double) = &::fmin;
double (*volatile library_max)(double, double) = &::fmax;

TEST(MinMax, SameBitsAsTheLibraryForEveryPairOfSpecialValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  const double other_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000000123});
  const std::vector<double> values = {0.0,   -0.0, 1.0,  -1.0,  2.5,       -2.5,
                                      kInf,  -kInf, kMax, -kMax, 5e-324,    -5e-324,
                                      quiet, -quiet, other_nan, 1.0000000000000002};
  for (double a : values) {
    for (double b : values) {
      EXPECT_EQ(bits(min_ignoring_nan(a, b)), bits(library_min(a, b))) << a << " " << b;
      EXPECT_EQ(bits(max_ignoring_nan(a, b)), bits(library_max(a, b))) << a << " " << b;
    }
  }
  // Of two equal numbers the second; of two NaNs the first.
  EXPECT_EQ(bits(min_ignoring_nan(0.0, -0.0)), bits(-0.0));
  EXPECT_EQ(bits(max_ignoring_nan(-0.0, 0.0)), bits(0.0));
  EXPECT_EQ(bits(min_ignoring_nan(other_nan, quiet)), bits(other_nan));
}

}  // namespace
}  // namespace veltrin
