// The minimal font behind the Python `PDFFont` class: a descriptor dictionary, a widths table
// and a default width. Its text for a CID is the CID's decimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/font/pdf_font.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

class MockPdfFont final : public PDFFont {
 public:
  MockPdfFont(PDFDict descriptor, FontWidths widths, double default_width);

  // Always present: CID 65 gives "65".
  std::optional<std::string> to_unichr(std::uint32_t cid) const override;
  // The CID's width when its entry holds one, else the default; x 0.001.
  double char_width(std::uint32_t cid) const override;

  double default_width() const override { return default_width_; }
  const FontWidths& widths() const override { return widths_; }
  // The descriptor's FontName.
  std::optional<std::string_view> fontname() const override;
  bool is_vertical() const override { return false; }
  CharDisp char_disp(std::uint32_t cid) const override {
    return CharDisp::Horizontal{char_width(cid)};
  }
  // The descriptor's Descent / 1000, else -0.25.
  double get_descent() const override;

  const PDFDict& descriptor() const { return descriptor_; }

 private:
  PDFDict descriptor_;
  FontWidths widths_;
  double default_width_;
};

}  // namespace veltrin
