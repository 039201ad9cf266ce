/*
 * A minimal `PDFFont` that owns a descriptor, a widths table and a default width. Its text and
 * width for a CID come only from these values.
 */
#include "core/font/mock_font.hpp"

#include <utility>

#include "core/font/font_spec.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {

MockPdfFont::MockPdfFont(PDFDict descriptor, FontWidths widths, double default_width)
    : descriptor_(std::move(descriptor)), widths_(std::move(widths)),
      default_width_(default_width) {}

std::optional<std::string> MockPdfFont::to_unichr(std::uint32_t cid) const {
  std::string text;
  append_int(text, cid);
  return text;
}

double MockPdfFont::char_width(std::uint32_t cid) const {
  // Example: a stored 500 gives 0.5. A missing or empty entry uses the default instead.
  if (auto it = widths_.find(cid); it != widths_.end() && it->second) return *it->second * 0.001;
  return default_width_ * 0.001;
}

std::optional<std::string_view> MockPdfFont::fontname() const {
  const PDFObject* name = dict_get(descriptor_, "FontName");
  if (name == nullptr || name->name_if() == nullptr) return std::nullopt;
  // The view points into the owned descriptor, so it lives as long as this font.
  return *name->name_if();
}

double MockPdfFont::get_descent() const { return descent_of_descriptor(descriptor_); }

}  // namespace veltrin
