// How far one glyph moves the pen: a horizontal advance already in text-space units, or a
// vertical displacement kept in glyph units (thousandths of text space) as the font stores it,
// for the caller to scale by the font size.
#pragma once

#include <optional>
#include <variant>

namespace veltrin {

class CharDisp {
 public:
  struct Horizontal {
    double width = 0.0;
    bool operator==(const Horizontal&) const = default;
  };
  // vx absent means the glyph's origin sits at half its width.
  struct Vertical {
    std::optional<double> vx;
    double vy = 0.0;
    bool operator==(const Vertical&) const = default;
  };

  CharDisp(Horizontal h) : value_(h) {}  // NOLINT: each variant converts implicitly
  CharDisp(Vertical v) : value_(v) {}    // NOLINT

  const Horizontal* horizontal_if() const { return std::get_if<Horizontal>(&value_); }
  const Vertical* vertical_if() const { return std::get_if<Vertical>(&value_); }
  bool is_vertical() const { return value_.index() == 1; }
  bool operator==(const CharDisp&) const = default;

 private:
  std::variant<Horizontal, Vertical> value_;
};

}  // namespace veltrin
