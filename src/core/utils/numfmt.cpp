#include "core/utils/numfmt.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string_view>
#include <system_error>

namespace veltrin {
namespace {

// Room for the longest text produced here: fixed3 of the largest double takes 314 characters,
// the shortest fixed form of the smallest subnormal 326.
constexpr std::size_t kBufferSize = 400;

// Appends NaN/inf spellings; false when the value is finite.
bool append_special(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

template <typename... Args>
std::string_view to_text(char (&buffer)[kBufferSize], double value, Args... args) {
  auto [end, ec] = std::to_chars(buffer, buffer + kBufferSize, value, args...);
  // The buffer holds every finite double in every form used here.
  if (ec != std::errc{}) return {};
  return {buffer, static_cast<std::size_t>(end - buffer)};
}

// "1.5e-07" -> "1.5e-7", "1e+16" -> "1e16": no plus sign, no leading zeros in the exponent.
void append_compact_exponent(std::string& out, std::string_view sci) {
  const auto e = sci.find('e');
  out.append(sci.substr(0, e));
  if (e == std::string_view::npos) return;
  out += 'e';
  std::size_t i = e + 1;
  if (sci[i] == '-') out += sci[i];
  if (sci[i] == '-' || sci[i] == '+') ++i;
  while (i + 1 < sci.size() && sci[i] == '0') ++i;
  out.append(sci.substr(i));
}

// The shortest round-trip digits laid out without an exponent: "1.5e-07" -> "0.00000015",
// "1e+23" -> "100000000000000000000000". Fixed-format to_chars is not used for this: above 2^53 it
// prints the exact integer value of the double (99999999999999991611392 for 1e23), which has more
// significant digits than needed to read back.
void append_positional(std::string& out, double value) {
  char buffer[kBufferSize];
  std::string_view sci = to_text(buffer, value, std::chars_format::scientific);
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  const std::string_view mantissa = sci.substr(0, e);
  std::string_view exponent_text = sci.substr(e + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  std::string digits(mantissa.substr(0, 1));
  if (mantissa.size() > 2) digits.append(mantissa.substr(2));  // skip the point
  // Digits standing before the point.
  const long before = static_cast<long>(exponent) + 1;
  if (before <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-before), '0');
    out += digits;
  } else if (static_cast<std::size_t>(before) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(before) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(before));
    out += '.';
    out.append(digits, static_cast<std::size_t>(before));
  }
}

// fixed3 of a finite value below 2^52 in magnitude, by integer arithmetic on the exact binary
// value: the same text as to_chars, several times faster, which the page writers (five numbers a
// character) feel. False for larger magnitudes.
bool append_fixed3_exact(std::string& out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // |value| = significand * 2^-shift
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  if (shift <= 0) return false;
  // Below 2^53 * 1000 < 2^63: no overflow.
  const std::uint64_t scaled = significand * 1000;
  std::uint64_t thousandths = 0;  // |value| * 1000 rounded half to even
  if (shift < 64) {
    thousandths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (thousandths & 1) != 0)) ++thousandths;
  }  // else |value| * 1000 < 2^63 * 2^-64: rounds to 0
  // Digits from the right: three decimals, the point, then the integer part (at least "0").
  char buffer[32];
  char* start = buffer + sizeof buffer;
  for (int i = 0; i < 3; ++i) {
    *--start = static_cast<char>('0' + thousandths % 10);
    thousandths /= 10;
  }
  *--start = '.';
  do {
    *--start = static_cast<char>('0' + thousandths % 10);
    thousandths /= 10;
  } while (thousandths != 0);
  if (negative) *--start = '-';
  out.append(start, buffer + sizeof buffer);
  return true;
}

}  // namespace

void append_fixed3(std::string& out, double value) {
  if (append_special(out, value)) return;
  if (append_fixed3_exact(out, value)) return;
  char buffer[kBufferSize];
  out.append(to_text(buffer, value, std::chars_format::fixed, 3));
}

void append_float_display(std::string& out, double value) {
  if (append_special(out, value)) return;
  append_positional(out, value);
}

void append_float_debug(std::string& out, double value) {
  if (append_special(out, value)) return;
  char buffer[kBufferSize];
  const double magnitude = std::fabs(value);
  if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16)) {
    append_compact_exponent(out, to_text(buffer, value, std::chars_format::scientific));
    return;
  }
  const std::size_t start = out.size();
  append_positional(out, value);
  if (out.find('.', start) == std::string::npos) out += ".0";
}

void append_tuple_debug(std::string& out, std::span<const double> values) {
  out += '(';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ", ";
    append_float_debug(out, values[i]);
  }
  out += ')';
}

void append_int(std::string& out, std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 24 characters hold every 64-bit integer
  out.append(buffer, end);
}

std::string format_fixed3(double value) {
  std::string out;
  append_fixed3(out, value);
  return out;
}

std::string format_float_display(double value) {
  std::string out;
  append_float_display(out, value);
  return out;
}

std::string format_float_debug(double value) {
  std::string out;
  append_float_debug(out, value);
  return out;
}

std::string format_tuple_debug(std::span<const double> values) {
  std::string out;
  append_tuple_debug(out, values);
  return out;
}

void append_bbox2str(std::string& out, const Rect& box) {
  append_fixed3(out, box.x0);
  out += ',';
  append_fixed3(out, box.y0);
  out += ',';
  append_fixed3(out, box.x1);
  out += ',';
  append_fixed3(out, box.y1);
}

std::string bbox2str(const Rect& box) {
  std::string out;
  append_bbox2str(out, box);
  return out;
}

}  // namespace veltrin
