#include "core/font/cid_font.hpp"

#include <type_traits>
#include <variant>

#include "core/font/font_text.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

// The one character of `text`, or nothing for empty text, several characters or bad UTF-8.
std::optional<char32_t> single_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  const std::int32_t cp = decode_utf8_at(text, i);
  if (cp < 0 || i != text.size()) return std::nullopt;
  return static_cast<char32_t>(cp);
}

// Fonts whose codes name their own glyphs rather than Latin text: their built-in widths are
// keyed by code, so the encoding's text must not pick the width.
bool is_symbolic(std::string_view basefont) {
  return basefont == "Symbol" || basefont == "ZapfDingbats";
}

}  // namespace

void PDFCIDFont::decode_into(ByteView bytes, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (cid2unicode_ || std::holds_alternative<IdentityCMapByte>(cmap_.variant())) {
    out.assign(bytes.begin(), bytes.end());
    return;
  }
  if (std::holds_alternative<IdentityCMap>(cmap_.variant())) {
    out.reserve(bytes.size() / 2);
    for (std::uint32_t cid : IdentityDecoder(bytes)) out.push_back(cid);
    return;
  }
  // Codes of a CMap are one to four bytes long.
  out.reserve(bytes.size() / 2);
  for (std::uint32_t cid : cmap_.cmap_if()->decode(bytes)) out.push_back(cid);
}

std::vector<std::uint32_t> PDFCIDFont::decode(ByteView bytes) const {
  std::vector<std::uint32_t> out;
  decode_into(bytes, out);
  return out;
}

double PDFCIDFont::fallback_width(std::uint32_t cid) const {
  if (metrics_ != nullptr && is_scalar_value(cid)) {
    if (auto it = metrics_->widths.find(static_cast<char32_t>(cid)); it != metrics_->widths.end()) {
      return static_cast<double>(it->second) * 0.001;
    }
  }
  return default_width_ * 0.001;
}

double PDFCIDFont::wide_char_width(std::uint32_t cid) const {
  if (auto it = widths_.find(cid); it != widths_.end() && it->second) return *it->second * 0.001;
  return fallback_width(cid);
}

void PDFCIDFont::resolve_byte_tables() {
  metrics_ = basefont_ ? get_font_metrics(*basefont_) : nullptr;
  // A one-byte font's code is not its character: WinAnsi 0x93 is U+201C, whose width is wanted,
  // not that of the control character U+0093. So the encoding's text picks the built-in width
  // when it is one character.
  const bool width_by_text = cid2unicode_ && metrics_ && !is_symbolic(*basefont_);
  for (std::uint32_t code = 0; code < 256; ++code) {
    const std::string* text = nullptr;
    if (cid2unicode_) {
      auto it = cid2unicode_->find(static_cast<std::uint8_t>(code));
      if (it != cid2unicode_->end()) text = &it->second;
    }
    byte_text_[code] = text;

    if (auto it = widths_.find(code); it != widths_.end() && it->second) {
      byte_widths_[code] = *it->second * 0.001;
      continue;
    }
    const std::optional<char32_t> ch =
        width_by_text && text ? single_char(*text) : std::nullopt;
    byte_widths_[code] = fallback_width(ch ? static_cast<std::uint32_t>(*ch) : code);
  }
}

}  // namespace veltrin
