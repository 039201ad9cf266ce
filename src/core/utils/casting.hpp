// Lenient casts of loosely typed PDF values: each gives a value or nothing, never an error, so
// readers of malformed files fall back to their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/model/objects.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// An Int only (a Real gives nothing).
std::optional<std::int64_t> safe_int(const PDFObject& obj);

// An Int as a double, a Real as it is (NaN and infinities included), or a String holding a
// decimal number (see parse_float_text); nothing otherwise.
std::optional<double> safe_float(const PDFObject& obj);

// The whole text as a decimal number: optional sign; digits with an optional point and
// fraction, or a point and fraction; optional exponent (e or E, optional sign, digits); or
// inf, infinity, nan in any letter case. No blanks. A value too large for a double (and so
// an infinity, whether written as a word or not) gives nothing; NaN is given back.
std::optional<double> parse_float_text(std::string_view text);

std::optional<std::array<double, 3>> safe_rgb(const PDFObject& r, const PDFObject& g,
                                              const PDFObject& b);
std::optional<std::array<double, 4>> safe_float_quadruple(const PDFObject& a, const PDFObject& b,
                                                          const PDFObject& c, const PDFObject& d);
inline std::optional<std::array<double, 4>> safe_cmyk(const PDFObject& c, const PDFObject& m,
                                                      const PDFObject& y, const PDFObject& k) {
  return safe_float_quadruple(c, m, y, k);
}
std::optional<Rect> safe_rect(const PDFObject& x0, const PDFObject& y0, const PDFObject& x1,
                              const PDFObject& y1);
std::optional<Matrix> safe_matrix(const PDFObject& a, const PDFObject& b, const PDFObject& c,
                                  const PDFObject& d, const PDFObject& e, const PDFObject& f);
// An Array of at least four elements: safe_rect of the first four; nothing otherwise.
std::optional<Rect> safe_rect_list(const PDFObject& obj);

}  // namespace veltrin
