// Colour spaces as the interpreter knows them: a name and the number of components a colour in
// it takes, and the built-in table of the nine spaces known by name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veltrin {

struct PDFColorSpace {
  std::string name;
  std::size_t ncomponents = 0;

  PDFColorSpace() = default;
  PDFColorSpace(std::string name_in, std::size_t ncomponents_in)
      : name(std::move(name_in)), ncomponents(ncomponents_in) {}

  bool operator==(const PDFColorSpace&) const = default;
};

struct PredefinedColorSpace {
  std::string_view name;
  std::size_t ncomponents;
};

// The colour spaces known by name, in their fixed order. Names are exact and case-sensitive;
// ICC-based and DeviceN spaces are not among them. A constant table: safe to read from any
// thread, and never destroyed.
inline constexpr std::array<PredefinedColorSpace, 9> PREDEFINED_COLORSPACE{{
    {"DeviceGray", 1},
    {"CalRGB", 3},
    {"CalGray", 1},
    {"Lab", 3},
    {"DeviceRGB", 3},
    {"DeviceCMYK", 4},
    {"Separation", 1},
    {"Indexed", 1},
    {"Pattern", 1},
}};

// A copy of the table's entry for `name`, or nothing.
std::optional<PDFColorSpace> find_predefined_colorspace(std::string_view name);

// A copy of an entry the table always holds. A missing one is a broken invariant that no input
// can reach: the process stops with "<name> must exist".
PDFColorSpace required_predefined_colorspace(std::string_view name);

}  // namespace veltrin
