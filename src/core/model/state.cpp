/*
 * Implements the deep-copying uncoloured-pattern wrapper, colour component extraction and the
 * default colour spaces of the graphics state. An uncoloured pattern holds its base colour through
 * a unique_ptr, which breaks the Color-inside-Color recursion; each copy allocates a new base.
 */
#include "core/model/state.hpp"

namespace veltrin {

PatternUncolored::PatternUncolored(Color base_in, std::string name_in)
    : base(std::make_unique<Color>(std::move(base_in))), name(std::move(name_in)) {}

PatternUncolored::PatternUncolored(const PatternUncolored& other)
    : base(std::make_unique<Color>(*other.base)), name(other.name) {}

PatternUncolored& PatternUncolored::operator=(const PatternUncolored& other) {
  if (this != &other) {
    base = std::make_unique<Color>(*other.base);
    name = other.name;
  }
  return *this;
}

PatternUncolored::~PatternUncolored() = default;

bool PatternUncolored::operator==(const PatternUncolored& other) const {
  // Compares the base colours by value, not by pointer.
  return name == other.name && *base == *other.base;
}

std::vector<double> Color::to_vec() const {
  std::array<double, 4> components{};
  const std::size_t n = components_into(components);
  // Only the first n of the four slots are kept; for example, an Rgb colour yields three values.
  return {components.begin(), components.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::size_t Color::components_into(std::array<double, 4>& out) const {
  const Color* color = this;
  while (const auto* pattern = color->get_if<PatternUncolored>()) color = pattern->base.get();
  switch (color->kind()) {
    case Kind::Gray: {
      const auto& v = *color->get_if<Gray>();
      out[0] = v.g;
      return 1;
    }
    case Kind::Rgb: {
      const auto& v = *color->get_if<Rgb>();
      out = {v.r, v.g, v.b, 0.0};
      return 3;
    }
    case Kind::Cmyk: {
      const auto& v = *color->get_if<Cmyk>();
      out = {v.c, v.m, v.y, v.k};
      return 4;
    }
    case Kind::PatternColored:
    case Kind::PatternUncolored:
      break;
  }
  return 0;
}

// Both colour spaces come from the predefined table; if the DeviceGray entry were missing,
// construction would abort rather than throw.
PDFGraphicState::PDFGraphicState()
    : scs(required_predefined_colorspace("DeviceGray")),
      ncs(required_predefined_colorspace("DeviceGray")) {}

}  // namespace veltrin
