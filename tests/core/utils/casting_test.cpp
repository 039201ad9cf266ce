/*
 * These tests cover the helpers that turn PDF objects into numbers, each giving std::nullopt when
 * an object is refused. safe_int accepts only Integer objects, and safe_float accepts Integers,
 * Reals and strings written in a strict decimal grammar. The tuple helpers succeed only when every
 * component converts. parse_float_text, the string grammar, is also checked directly for signed
 * zeros.
 */
#include "core/utils/casting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace veltrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Wraps text as a PDF string object; a name holding "1" is refused further down, so only string
// content is parsed.
PDFObject str(std::string_view s) { return PDFObject::string(s); }

// Integer objects pass unchanged up to the int64 maximum. A Real with an integral value, a
// boolean, a numeric string and null are all refused.
TEST(SafeInt, OnlyIntegers) {
  EXPECT_EQ(safe_int(PDFObject::integer(-7)), -7);
  EXPECT_EQ(safe_int(PDFObject::integer(std::numeric_limits<std::int64_t>::max())),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(safe_int(PDFObject::real(5.0)), std::nullopt);
  EXPECT_EQ(safe_int(PDFObject::boolean(true)), std::nullopt);
  EXPECT_EQ(safe_int(str("5")), std::nullopt);
  EXPECT_EQ(safe_int(PDFObject::null()), std::nullopt);
}

TEST(SafeFloat, NumbersAndOtherKinds) {
  EXPECT_EQ(safe_float(PDFObject::integer(3)), 3.0);
  // 2^53 + 1 cannot be held in a double, and the conversion gives 2^53.
  EXPECT_EQ(safe_float(PDFObject::integer(9007199254740993)), 9007199254740992.0);
  EXPECT_EQ(safe_float(PDFObject::real(-2.5)), -2.5);
  EXPECT_EQ(safe_float(PDFObject::real(kInf)), kInf);  // a Real is given back as it is
  const auto nan = safe_float(PDFObject::real(kNaN));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_EQ(safe_float(PDFObject::boolean(true)), std::nullopt);
  EXPECT_EQ(safe_float(PDFObject::null()), std::nullopt);
  EXPECT_EQ(safe_float(PDFObject::name("1")), std::nullopt);
  EXPECT_EQ(safe_float(PDFObject::array({PDFObject::integer(1)})), std::nullopt);
  EXPECT_EQ(safe_float(PDFObject::ref(1, 0)), std::nullopt);
}

// NaN never compares equal, so a NaN expectation is checked with std::isnan instead of ==.
TEST(SafeFloat, TextGrammar) {
  struct Case {
    std::string text;
    std::optional<double> value;  // nullopt: refused; kNaN: NaN
  };
  // The accepted form is an optional sign, then digits with an optional point and at least one
  // digit, then an optional e or E exponent with at least one digit, or else any-case "nan" with a
  // sign. Results that overflow to infinity are refused, but underflow to zero is accepted.
  // Whitespace, hex, underscores, non-ASCII bytes and an embedded NUL are all refused.
  const Case cases[] = {
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {"1e+2", 100.0},
      {"2.5E-3", 0.0025},
      {"+1.5", 1.5},
      {"-1.5", -1.5},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1.", 1.0},
      {"007", 7.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"0.1", 0.1},
      {"1e-400", 0.0},      // underflows to zero
      {"0e99999999999", 0.0},
      {"0.000001e-99999999999999999999", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"nan", kNaN},
      {"NaN", kNaN},
      {"-NAN", kNaN},
      {"inf", std::nullopt},  // infinite results are refused
      {"-Infinity", std::nullopt},
      {"+INF", std::nullopt},
      {"1e400", std::nullopt},
      {"1.8e308", std::nullopt},
      {"100000000000000000000e-20e", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"-.", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"1_000", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1d5", std::nullopt},
      {"\xef\xbc\x91", std::nullopt},  // a full-width digit
      {"\xff", std::nullopt},          // not UTF-8
      {std::string("1\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = safe_float(str(c.text));
    if (!c.value) {
      EXPECT_EQ(got, std::nullopt) << c.text;
    } else if (std::isnan(*c.value)) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_TRUE(std::isnan(*got)) << c.text;
    } else {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
  // The sign survives both in "-0" and in "-1e-999", which underflows to negative zero.
  const auto negative_zero = parse_float_text("-0");
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_TRUE(std::signbit(*negative_zero));
  EXPECT_TRUE(std::signbit(*parse_float_text("-1e-999")));
}

// Components may mix Integers, numeric strings and Reals, but a single refused component, such as
// a boolean or the string "inf", makes the whole tuple nullopt.
TEST(SafeFloat, TuplesFailAsAWhole) {
  const PDFObject one = PDFObject::integer(1);
  const PDFObject half = str("0.5");
  const PDFObject bad = PDFObject::boolean(false);
  EXPECT_EQ(safe_rgb(one, half, PDFObject::real(0.25)), (std::array<double, 3>{1, 0.5, 0.25}));
  EXPECT_EQ(safe_rgb(one, bad, one), std::nullopt);
  EXPECT_EQ(safe_cmyk(one, one, half, one), (std::array<double, 4>{1, 1, 0.5, 1}));
  EXPECT_EQ(safe_cmyk(one, one, one, bad), std::nullopt);
  EXPECT_EQ(safe_rect(one, half, one, half), (Rect{1, 0.5, 1, 0.5}));
  EXPECT_EQ(safe_matrix(one, PDFObject::integer(0), PDFObject::integer(0), one, str("5"),
                        PDFObject::real(7)),
            (Matrix{1, 0, 0, 1, 5, 7}));
  EXPECT_EQ(safe_matrix(one, one, one, one, one, str("inf")), std::nullopt);
}

TEST(SafeFloat, RectList) {
  // Builds a PDF array of Integer objects from plain ints.
  auto ints = [](std::initializer_list<int> values) {
    PDFArray a;
    for (int v : values) a.push_back(PDFObject::integer(v));
    return PDFObject::array(std::move(a));
  };
  // At least four elements are needed and only the first four are used. Fewer elements, a null
  // element, or an object that is not an array gives nullopt.
  EXPECT_EQ(safe_rect_list(ints({0, 0, 612, 792})), (Rect{0, 0, 612, 792}));
  EXPECT_EQ(safe_rect_list(ints({1, 2, 3, 4, 5})), (Rect{1, 2, 3, 4}));  // extras ignored
  EXPECT_EQ(safe_rect_list(ints({1, 2, 3})), std::nullopt);
  EXPECT_EQ(safe_rect_list(ints({})), std::nullopt);
  EXPECT_EQ(safe_rect_list(PDFObject::array({PDFObject::integer(1), PDFObject::integer(2),
                                             PDFObject::null(), PDFObject::integer(4)})),
            std::nullopt);
  EXPECT_EQ(safe_rect_list(PDFObject::integer(4)), std::nullopt);
  EXPECT_EQ(safe_rect_list(PDFObject::dict({})), std::nullopt);
}

}  // namespace
}  // namespace veltrin
