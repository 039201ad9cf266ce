// Text forms of numbers. Every writer and repr goes through here so that one number is always
// spelled the same way. Built on std::to_chars: locale-independent and correctly rounded.
//
//   fixed3   exactly three digits after the point, never an exponent: 2.500, -0.000, NaN, inf
//   display  shortest round-trip digits, never an exponent, integral values bare: 1, 0.5, -0
//   debug    shortest round-trip digits, always a fractional part (1.0, -0.0); exponent form
//            (1e16, 1.5e-7) when the magnitude is at least 1e16, or below 1e-4 and not zero
//
// NaN is spelled NaN whatever its sign bit; infinities are inf and -inf in every form.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/utils/geometry.hpp"

namespace veltrin {

void append_fixed3(std::string& out, double value);
void append_float_display(std::string& out, double value);
void append_float_debug(std::string& out, double value);
// "(" + members in debug form joined by ", " + ")".
void append_tuple_debug(std::string& out, std::span<const double> values);
void append_int(std::string& out, std::int64_t value);

std::string format_fixed3(double value);
std::string format_float_display(double value);
std::string format_float_debug(double value);
std::string format_tuple_debug(std::span<const double> values);

// The box text of the writers: the four coordinates in fixed3 form joined by commas.
void append_bbox2str(std::string& out, const Rect& box);
std::string bbox2str(const Rect& box);
inline std::string bbox2str(double x0, double y0, double x1, double y1) {
  return bbox2str(Rect{x0, y0, x1, y1});
}

}  // namespace veltrin
