/*
 * Turns loosely typed PDF objects into numbers or numeric tuples, giving an empty optional instead
 * of an error. safe_float is the common path: Ints and Reals pass through, and Strings go to
 * parse_float_text, which checks the text with match_decimal before from_chars reads the unsigned
 * body. The tuple helpers run safe_float on each member in argument order and give nothing at the
 * first failure.
 */
#include "core/utils/casting.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace veltrin {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text side is lowered, so the word must be written in lower case; a size mismatch fails
// before any byte is compared.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

// The shape of a decimal number, once the text is known to match the grammar.
struct DecimalShape {
  bool negative = false;
  bool has_nonzero_digit = false;
  // Decimal exponent of the leading non-zero digit, without the written exponent.
  std::int64_t lead_exponent = 0;
  // The written exponent, saturated far beyond any double's range.
  std::int64_t exponent = 0;
};

// Checks the whole string against the grammar and records the power of ten of the leading non-zero
// digit, so an out-of-range result can later be told large from small: "12.5" gives 1, "0.005"
// gives -3.
std::optional<DecimalShape> match_decimal(std::string_view s) {
  DecimalShape shape;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) shape.negative = s[i++] == '-';
  std::size_t int_digits = 0;
  std::int64_t position = 0;  // digits of the integral part seen so far
  for (; i < s.size() && is_digit(s[i]); ++i, ++int_digits) {
    if (s[i] != '0' && !shape.has_nonzero_digit) {
      shape.has_nonzero_digit = true;
      // Leading zeros do not count: counting restarts at the first non-zero digit, so "007" gives
      // position 1 and lead_exponent 0.
      position = 0;
    }
    if (shape.has_nonzero_digit) ++position;
  }
  if (shape.has_nonzero_digit) shape.lead_exponent = position - 1;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && is_digit(s[i]); ++i, ++frac_digits) {
      if (s[i] != '0' && !shape.has_nonzero_digit) {
        shape.has_nonzero_digit = true;
        shape.lead_exponent = -static_cast<std::int64_t>(frac_digits) - 1;
      }
    }
  }
  // A lone point, or a sign with no digits, is refused here.
  if (int_digits == 0 && frac_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const std::size_t exp_start = i;
    // Once the exponent reaches 2^40 further digits are dropped, so a very long exponent cannot
    // overflow while staying far outside any double's range.
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    for (; i < s.size() && is_digit(s[i]); ++i) {
      if (shape.exponent < kFar) shape.exponent = shape.exponent * 10 + (s[i] - '0');
    }
    if (i == exp_start) return std::nullopt;
    if (exp_negative) shape.exponent = -shape.exponent;
  }
  if (i != s.size()) return std::nullopt;
  return shape;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // The sign is dropped for NaN: "-nan" gives the same quiet NaN as "nan".
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return std::nullopt;
  }
  // The full text, sign included, is matched, so "+-1" fails here even though from_chars would
  // read the body "-1".
  const auto shape = match_decimal(text);
  if (!shape) return std::nullopt;
  // from_chars takes no plus sign; the grammar has been checked above, so what is left is a
  // plain decimal it reads in full.
  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                         std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Past the range on the large side the number is infinite and refused; on the small side
    // it rounds to zero.
    if (shape->lead_exponent + shape->exponent > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (ec != std::errc{} || end != body.data() + body.size()) return std::nullopt;
  if (std::isinf(value)) return std::nullopt;
  // The body was read unsigned, so the sign is put back here; "-0" gives -0.0.
  return negative ? -value : value;
}

std::optional<std::int64_t> safe_int(const PDFObject& obj) {
  if (const auto* i = obj.int_if()) return *i;
  return std::nullopt;
}

std::optional<double> safe_float(const PDFObject& obj) {
  // Ints beyond 2^53 in magnitude may lose their low bits in the conversion.
  if (const auto* i = obj.int_if()) return static_cast<double>(*i);
  if (const auto* r = obj.real_if()) return *r;
  if (const auto* s = obj.string_if()) return parse_float_text(as_chars(*s));
  return std::nullopt;
}

std::optional<std::array<double, 3>> safe_rgb(const PDFObject& r, const PDFObject& g,
                                              const PDFObject& b) {
  const auto vr = safe_float(r);
  if (!vr) return std::nullopt;
  const auto vg = safe_float(g);
  if (!vg) return std::nullopt;
  const auto vb = safe_float(b);
  if (!vb) return std::nullopt;
  return std::array<double, 3>{*vr, *vg, *vb};
}

std::optional<std::array<double, 4>> safe_float_quadruple(const PDFObject& a, const PDFObject& b,
                                                          const PDFObject& c, const PDFObject& d) {
  std::array<double, 4> out{};
  const PDFObject* in[4] = {&a, &b, &c, &d};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto v = safe_float(*in[i]);
    if (!v) return std::nullopt;
    out[i] = *v;
  }
  return out;
}

std::optional<Rect> safe_rect(const PDFObject& x0, const PDFObject& y0, const PDFObject& x1,
                              const PDFObject& y1) {
  const auto q = safe_float_quadruple(x0, y0, x1, y1);
  if (!q) return std::nullopt;
  // Corners keep the order given; nothing swaps them, so x0 may exceed x1.
  return Rect{(*q)[0], (*q)[1], (*q)[2], (*q)[3]};
}

std::optional<Matrix> safe_matrix(const PDFObject& a, const PDFObject& b, const PDFObject& c,
                                  const PDFObject& d, const PDFObject& e, const PDFObject& f) {
  double out[6];
  const PDFObject* in[6] = {&a, &b, &c, &d, &e, &f};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto v = safe_float(*in[i]);
    if (!v) return std::nullopt;
    out[i] = *v;
  }
  return Matrix{out[0], out[1], out[2], out[3], out[4], out[5]};
}

std::optional<Rect> safe_rect_list(const PDFObject& obj) {
  const auto* array = obj.array_if();
  // Elements past the fourth are ignored; a shorter array or a non-array gives nothing.
  if (array == nullptr || array->size() < 4) return std::nullopt;
  return safe_rect((*array)[0], (*array)[1], (*array)[2], (*array)[3]);
}

}  // namespace veltrin
