// The drawing state the page interpreter keeps while it runs a content stream and hands to the
// device with every string and path: colour values, the text state and the graphics state.
// Plain values: copies are independent, except that a copied text state shares its font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/font/font_fwd.hpp"
#include "core/model/color.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

class Color;

// An uncoloured pattern owns its base colour; copies are deep.
struct PatternUncolored {
  PatternUncolored(Color base, std::string name);
  PatternUncolored(const PatternUncolored& other);
  PatternUncolored& operator=(const PatternUncolored& other);
  PatternUncolored(PatternUncolored&&) noexcept = default;
  PatternUncolored& operator=(PatternUncolored&&) noexcept = default;
  ~PatternUncolored();

  const Color& base_color() const { return *base; }
  bool operator==(const PatternUncolored& other) const;

  std::unique_ptr<Color> base;  // never null
  std::string name;
};

class Color {
 public:
  struct Gray {
    double g = 0.0;
    bool operator==(const Gray&) const = default;
  };
  struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
    bool operator==(const Rgb&) const = default;
  };
  struct Cmyk {
    double c = 0.0, m = 0.0, y = 0.0, k = 0.0;
    bool operator==(const Cmyk&) const = default;
  };
  // A coloured pattern, named by its resource name; it has no components.
  struct PatternColored {
    std::string name;
    bool operator==(const PatternColored&) const = default;
  };

  // The variant order is the tag value 0 to 4.
  enum class Kind : std::uint8_t { Gray, Rgb, Cmyk, PatternColored, PatternUncolored };
  using Value = std::variant<Gray, Rgb, Cmyk, PatternColored, PatternUncolored>;

  Color() : value_(Gray{0.0}) {}
  Color(Value v) : value_(std::move(v)) {}  // NOLINT: a colour is built from its variant

  static Color gray(double g) { return Color(Gray{g}); }
  static Color rgb(double r, double g, double b) { return Color(Rgb{r, g, b}); }
  static Color cmyk(double c, double m, double y, double k) { return Color(Cmyk{c, m, y, k}); }
  static Color pattern_colored(std::string name) { return Color(PatternColored{std::move(name)}); }
  static Color pattern_uncolored(Color base, std::string name) {
    return Color(PatternUncolored(std::move(base), std::move(name)));
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // The components: [g], [r, g, b] or [c, m, y, k]; nothing for a coloured pattern; for an
  // uncoloured pattern those of the first base down the chain that is not itself one.
  std::vector<double> to_vec() const;
  // The same components into `out`, without allocating; returns how many there are.
  std::size_t components_into(std::array<double, 4>& out) const;

  bool operator==(const Color& other) const = default;

 private:
  Value value_;
};

struct PDFTextState {
  std::shared_ptr<const PDFCIDFont> font;
  std::optional<std::string> fontname;
  double fontsize = 0.0;
  double charspace = 0.0;
  double wordspace = 0.0;
  double scaling = 100.0;  // percent
  double leading = 0.0;
  std::int32_t render = 0;
  double rise = 0.0;
  Matrix matrix{};        // the text matrix
  Point linematrix{};     // start of the current line, in text space

  // Only the text and line matrices return to identity and (0, 0); `BT` calls it.
  void reset() {
    matrix = Matrix{};
    linematrix = Point{};
  }
  // Every field equal; the font object is shared, not copied.
  PDFTextState copy() const { return *this; }
};

struct PDFDash {
  std::vector<double> array;
  double phase = 0.0;
  bool operator==(const PDFDash&) const = default;
};

struct PDFGraphicState {
  // Starts as the interpreter's state does: line width 0, no optional field set, black in
  // "DeviceGray" on both sides.
  PDFGraphicState();

  double linewidth = 0.0;
  std::optional<std::int32_t> linecap;
  std::optional<std::int32_t> linejoin;
  std::optional<double> miterlimit;
  std::optional<PDFDash> dash;
  std::optional<std::string> intent;
  std::optional<double> flatness;
  Color scolor;
  PDFColorSpace scs;
  Color ncolor;
  PDFColorSpace ncs;

  // A deep copy: later changes to either state leave the other alone.
  PDFGraphicState copy() const { return *this; }
  bool operator==(const PDFGraphicState&) const = default;
};

}  // namespace veltrin
