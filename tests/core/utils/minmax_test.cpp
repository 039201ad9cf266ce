// The inline minimum and maximum give what std::fmin and std::fmax give, bit for bit, whatever
// the operands: layout results compare boxes to the last bit, and signed zeros and NaNs reach
// them from real files.
#include "core/utils/minmax.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace veltrin {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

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
      EXPECT_EQ(bits(min_ignoring_nan(a, b)), bits(std::fmin(a, b))) << a << " " << b;
      EXPECT_EQ(bits(max_ignoring_nan(a, b)), bits(std::fmax(a, b))) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace veltrin
