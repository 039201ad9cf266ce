/*
 * Looks names up in the predefined colour-space table by exact match and copies the first matching
 * entry.
 */
#include "core/model/color.hpp"

#include <cstdio>
#include <cstdlib>

namespace veltrin {

std::optional<PDFColorSpace> find_predefined_colorspace(std::string_view name) {
  for (const auto& entry : PREDEFINED_COLORSPACE) {
    if (entry.name == name) return PDFColorSpace(std::string(entry.name), entry.ncomponents);
  }
  return std::nullopt;
}

PDFColorSpace required_predefined_colorspace(std::string_view name) {
  if (auto found = find_predefined_colorspace(name)) return std::move(*found);
  // The name is printed by length because a string_view need not end in a NUL.
  std::fprintf(stderr, "%.*s must exist\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace veltrin
