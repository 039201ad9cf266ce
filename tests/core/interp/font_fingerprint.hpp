// What a font answers, as text, so that two fonts built apart can be compared.
#pragma once

#include <string>

#include "core/font/cid_font.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin::testing {

inline std::string font_fingerprint(const PDFCIDFont* font) {
  if (font == nullptr) return "<no font>";
  std::string out = std::string(font->fontname().value_or("<unnamed>"));
  out += font->is_vertical() ? " V " : " H ";
  out += format_float_debug(font->get_descent());
  const Bytes sample = {0x00, 0x01, 0x00, 0x24, 0x41, 0x42, 0xC4};
  for (std::uint32_t cid : font->decode(sample)) out += " " + std::to_string(cid);
  for (std::uint32_t cid = 0; cid < 300; ++cid) {
    out += "|" + font->to_unichr(cid).value_or("-") + ":";
    out += format_float_debug(font->char_width(cid));
  }
  return out;
}

}  // namespace veltrin::testing
