/*
 * Checks the three text forms of a double: fixed with three decimals, a display form, and a
 * shortest debug form. It also checks the comma-joined box and tuple helpers, integer appending,
 * and the saturating float-to-integer cast. The hand-written tables pin edge values. Fixed3 is
 * also compared against std::to_chars over hundreds of thousands of generated values. Debug text
 * labels each failure because every value has a debug form.
 */
#include "core/utils/numfmt.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

// Both NaN signs print as plain "NaN" in every form, so the sign of NaN is never tested to matter.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A null entry skips that form for the value; the two very long strings are checked piecewise in
// LongFormsHaveNoExponent. In the cases, debug switches to an exponent from 1e16 up and below
// 1e-4, as 1e15 and 1e16 show, while fixed3 and display never do.
TEST(NumberForms, EachValueInEachForm) {
  struct Case {
    double value;
    const char* fixed3;
    const char* display;
    const char* debug;
  };
  const Case cases[] = {
      {0.0, "0.000", "0", "0.0"},
      {-0.0, "-0.000", "-0", "-0.0"},
      {1.0, "1.000", "1", "1.0"},
      {0.1, "0.100", "0.1", "0.1"},
      {0.5, "0.500", "0.5", "0.5"},
      {612.0, "612.000", "612", "612.0"},
      {1e15, "1000000000000000.000", "1000000000000000", "1000000000000000.0"},
      {1e16, "10000000000000000.000", "10000000000000000", "1e16"},
      {-1e16, "-10000000000000000.000", "-10000000000000000", "-1e16"},
      {9999999999999998.0, "9999999999999998.000", "9999999999999998", "9999999999999998.0"},
      {1.2345e20, "123450000000000000000.000", "123450000000000000000", "1.2345e20"},
      {1.5e-7, "0.000", "0.00000015", "1.5e-7"},
      {1e-4, "0.000", "0.0001", "0.0001"},
      {9.999999999999999e-5, "0.000", "0.00009999999999999999", "9.999999999999999e-5"},
      {-1e-5, "-0.000", "-0.00001", "-1e-5"},
      {123456.789, "123456.789", "123456.789", "123456.789"},
      // Above 2^53 the shortest digits are padded with zeros, not replaced by the exact
      // integer value of the double (99999999999999991611392 for 1e23).
      {1e23, "99999999999999991611392.000", "100000000000000000000000", "1e23"},
      {-1.2345678901234568e20, "-123456789012345683968.000", "-123456789012345680000",
       "-1.2345678901234568e20"},
      {9007199254740996.0, "9007199254740996.000", "9007199254740996", "9007199254740996.0"},
      {5e-324, "0.000", nullptr, "5e-324"},
      {1.7976931348623157e308, nullptr, nullptr, "1.7976931348623157e308"},
      {kNaN, "NaN", "NaN", "NaN"},
      {-kNaN, "NaN", "NaN", "NaN"},
      {kInf, "inf", "inf", "inf"},
      {-kInf, "-inf", "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    if (c.fixed3 != nullptr) {
      EXPECT_EQ(format_fixed3(c.value), c.fixed3) << c.debug;
    }
    if (c.display != nullptr) {
      EXPECT_EQ(format_float_display(c.value), c.display) << c.debug;
    }
    // Debug has an expected string for every case, so it is the one form always compared.
    EXPECT_EQ(format_float_debug(c.value), c.debug);
  }
}

// The largest double has 309 integer digits, so fixed3 gives 309 + 4 characters for ".000". For
// -5e-324, display is "-0." (3), then 323 zeros, then the final '5', 327 in all. That final '5'
// shows display pads shortest digits rather than expanding the exact binary value.
TEST(NumberForms, LongFormsHaveNoExponent) {
  const std::string big = format_fixed3(1.7976931348623157e308);
  EXPECT_EQ(big.size(), 309u + 4u);
  EXPECT_EQ(big.substr(0, 17), "17976931348623157");
  EXPECT_EQ(big.substr(big.size() - 4), ".000");
  EXPECT_EQ(format_float_display(1e300), "1" + std::string(300, '0'));
  const std::string tiny = format_float_display(-5e-324);
  EXPECT_EQ(tiny.substr(0, 4), "-0.0");
  EXPECT_EQ(tiny.size(), 327u);
  EXPECT_EQ(tiny.back(), '5');
}

// Rounding starts from the exact binary value, not the decimal literal. 0.0625 is exact and ties
// at 0.062|5, so the even 2 stays. 0.1875 ties at 0.187|5, so the odd 7 becomes 8. A negative
// value that rounds to zero keeps its sign.
TEST(NumberForms, ThreeDecimalsRoundTheExactValueHalfToEven) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0625, "0.062"},   // an exact tie: the even digit stays
      {0.1875, "0.188"},   // an exact tie: rounds up to the even digit
      {0.0005, "0.001"},   // the double lies just above 0.0005
      {1.0005, "1.000"},   // the double lies just below 1.0005
      {-0.0004, "-0.000"},
      {999.9995, "1000.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed3(c.value), c.text);
}

// The integer path of fixed3 against the standard library's correctly rounded one: values with a
// few decimals (the coordinates of real pages), exact ties, and random bit patterns of every
// magnitude.
TEST(NumberForms, ThreeDecimalsMatchTheStandardLibrary) {
  // The 400-byte buffer holds the longest fixed output, which is 313 characters plus a sign for
  // the largest double.
  const auto reference = [](double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
  };
  // A fixed seed makes every generated value, and so any failure, reproducible.
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  // Each iteration adds three values. First, a value with four decimals in [-1000, 1000], from an
  // integer in [-10000000, 10000000] divided by 10000. Second, an exact fraction k / 2^n. Third, a
  // raw bit pattern, kept only if finite, because NaN text differs between the two formatters.
  for (int i = 0; i < 200000; ++i) {
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 20000001) -
                                         10000000) /
                     10000.0);
    // k / 2^n: exact binary values, many of them ties at the third decimal.
    values.push_back(std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(
                                                                            random() % 20)));
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) values.push_back(any);
  }
  // Hand-picked values near 2^52 and 2^53 (halves, quarters and the last odd integers), the
  // smallest normal double, and the double just below 0.0005.
  for (const double near : {4503599627370495.5, 4503599627370496.0, 9007199254740991.0,
                            -4503599627370495.75, 2.2250738585072014e-308, 0.0004999999999999999}) {
    values.push_back(near);
  }
  for (const double value : values) {
    // ASSERT stops at the first mismatch, so one bug does not print hundreds of thousands of
    // failures.
    ASSERT_EQ(format_fixed3(value), reference(value)) << format_float_debug(value);
  }
}

TEST(NumberForms, Bbox2strJoinsFourFixedValues) {
  // Each value is fixed3 text with no spaces around the commas, so NaN and infinities appear as in
  // format_fixed3.
  EXPECT_EQ(bbox2str(1, 2.5, -0.0, 1e20), "1.000,2.500,-0.000,100000000000000000000.000");
  EXPECT_EQ(bbox2str(Rect{kNaN, kInf, -kInf, 0.0005}), "NaN,inf,-inf,0.001");
  std::string out = "bbox=";
  // The append form keeps whatever the string already holds and adds the four values after it.
  append_bbox2str(out, Rect{0, 0, 612, 792});
  EXPECT_EQ(out, "bbox=0.000,0.000,612.000,792.000");
}

TEST(NumberForms, TupleDebugAndIntegers) {
  const std::vector<double> box = {0.0, 0.0, 612.0, 792.0};
  // Each element takes its debug form, and elements are separated by ", ". An empty span gives
  // "()".
  EXPECT_EQ(format_tuple_debug(box), "(0.0, 0.0, 612.0, 792.0)");
  const std::vector<double> mixed = {1e16, kNaN, -0.5};
  EXPECT_EQ(format_tuple_debug(mixed), "(1e16, NaN, -0.5)");
  EXPECT_EQ(format_tuple_debug({}), "()");
  std::string out;
  // INT64_MIN is the case whose magnitude does not fit in int64, so negating it first would
  // overflow.
  append_int(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  append_int(out, 42);
  EXPECT_EQ(out, "-9223372036854775808 42");
}

// The cast truncates toward zero, clamps to the target range, and maps NaN to 0. So -2.7 gives -2
// as a signed value but 0 as unsigned. 9223372036854774784.0 is the largest double below 2^63 and
// still fits in int64, while 2^63 itself saturates to the maximum.
TEST(SaturatingCast, TruncatesAndSaturatesWithNaNAsZero) {
  struct Case {
    double value;
    std::int32_t i32;
    std::int64_t i64;
    std::uint32_t u32;
  };
  constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto u32max = std::numeric_limits<std::uint32_t>::max();
  const Case cases[] = {
      {kNaN, 0, 0, 0},
      {2.7, 2, 2, 2},
      {-2.7, -2, -2, 0},
      {-0.5, 0, 0, 0},
      {2147483647.9, i32max, 2147483647, 2147483647},
      {2147483648.0, i32max, 2147483648, 2147483648u},
      {-2147483648.9, i32min, -2147483648, 0},
      {4294967295.5, i32max, 4294967295, u32max},
      {4294967296.0, i32max, 4294967296, u32max},
      {9223372036854774784.0, i32max, 9223372036854774784, u32max},
      {9223372036854775808.0, i32max, i64max, u32max},
      {-9223372036854775808.0, i32min, i64min, 0},
      {1e300, i32max, i64max, u32max},
      {kInf, i32max, i64max, u32max},
      {-kInf, i32min, i64min, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.i32) << c.value;
    EXPECT_EQ(saturating_cast<std::int64_t>(c.value), c.i64) << c.value;
    EXPECT_EQ(saturating_cast<std::uint32_t>(c.value), c.u32) << c.value;
  }
}

}  // namespace
}  // namespace veltrin
