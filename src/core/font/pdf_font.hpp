// The font as the text renderer sees one glyph: its text, advance, displacement and the
// font-wide values. Every page font is a `PDFCIDFont`; `MockPdfFont` is the minimal font of the
// Python `PDFFont` class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/font/char_disp.hpp"
#include "core/font/font_fwd.hpp"

namespace veltrin {

// CID -> width in glyph units (thousandths of text space); an entry without a width counts as
// missing.
using FontWidths = std::unordered_map<std::uint32_t, std::optional<double>>;

// Read-only after construction, so one font serves any number of threads.
class PDFFont {
 public:
  virtual ~PDFFont() = default;

  // Owned text; one character stays within the short-string buffer.
  virtual std::optional<std::string> to_unichr(std::uint32_t cid) const = 0;
  // Advance in text-space units per unit of font size.
  virtual double char_width(std::uint32_t cid) const = 0;
  // The stored default, in glyph units.
  virtual double default_width() const = 0;
  virtual const FontWidths& widths() const = 0;
  virtual std::optional<std::string_view> fontname() const = 0;
  virtual double hscale() const { return 0.001; }
  virtual bool is_vertical() const = 0;
  virtual CharDisp char_disp(std::uint32_t cid) const = 0;
  // Per unit of font size; negative below the baseline.
  virtual double get_descent() const = 0;

 protected:
  PDFFont() = default;
  PDFFont(const PDFFont&) = default;
  PDFFont(PDFFont&&) = default;
  PDFFont& operator=(const PDFFont&) = default;
  PDFFont& operator=(PDFFont&&) = default;
};

}  // namespace veltrin
