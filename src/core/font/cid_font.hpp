// The font of every page font, whatever its PDF subtype: it splits show-text bytes into CIDs
// and answers the text, advance and displacement of each CID. Built once from a font
// dictionary and never changed, so the interpreter, text states and threads share it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/font/char_disp.hpp"
#include "core/font/cmap.hpp"
#include "core/font/encoding.hpp"
#include "core/font/metrics.hpp"
#include "core/font/pdf_font.hpp"
#include "core/font/unicode_map.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// What the caller prepared from entries the constructor does not follow itself.
struct FontInputs {
  std::optional<ByteView> tounicode;  // the decoded ToUnicode stream
  std::optional<ByteView> truetype;   // the decoded embedded TrueType program (FontFile2)
  std::optional<ByteView> cmap;       // the decoded CMap stream given as a Type0 font's Encoding
  // The built-in encoding of the embedded Type 1 or CFF program (FontFile, FontFile3 /Type1C).
  std::shared_ptr<const EncodingMap> builtin_encoding;
};

class PDFCIDFont final : public PDFFont {
 public:
  // Builds the font from `spec` (for a Type0 font, its descendant's entries with the Type0
  // font's Encoding and ToUnicode merged in), the decoded ToUnicode and FontFile2 bytes, and
  // the document's cached encoding of an indirect Encoding. Entries are read as stored. A
  // Type0 font gets no one-byte map (an override is dropped) and decodes through its code map;
  // every other font decodes one byte per code. `fallback_fontname` names a font whose
  // dictionary names none. Never fails.
  static PDFCIDFont new_with_ttf_and_cid2unicode(
      const PDFDict& spec, std::optional<ByteView> tounicode_data,
      std::optional<ByteView> ttf_data, bool is_type0,
      std::optional<std::string> fallback_fontname,
      std::shared_ptr<const EncodingMap> cid2unicode_override);

  // This font under `name` when its dictionary names no font: what building it with `name` as
  // `fallback_fontname` gives, without reading the dictionary again. A copy of the font itself
  // when it has a name.
  PDFCIDFont with_fallback_name(std::string name) const {
    PDFCIDFont copy = *this;
    if (!copy.fontname_) copy.fontname_ = std::move(name);
    return copy;
  }

  // The same with every prepared input. A one-byte font whose Encoding gives no base encoding
  // (missing, a dictionary without BaseEncoding, a stream or anything else) takes the built-in
  // encoding of its embedded program, or of the standard Symbol and ZapfDingbats fonts when it
  // embeds none, with the Differences on top; else StandardEncoding. A composite font whose
  // Encoding is a CMap stream decodes by that stream's mappings when it has any, and then looks
  // its ToUnicode text up by the codes that decode to each CID.
  static PDFCIDFont build(const PDFDict& spec, const FontInputs& inputs, bool is_type0,
                          std::optional<std::string> fallback_fontname,
                          std::shared_ptr<const EncodingMap> cid2unicode_override);

  // A one-byte font from the dictionary alone (what the Python class builds).
  static PDFCIDFont create(const PDFDict& spec,
                           std::optional<ByteView> tounicode_data = std::nullopt);

  // The CIDs of a show-text string, in order. A one-byte font gives each byte's value
  // whatever its code map says.
  std::vector<std::uint32_t> decode(ByteView bytes) const;
  // The same into `out` (its old contents dropped), so a caller can keep one buffer.
  void decode_into(ByteView bytes, std::vector<std::uint32_t>& out) const;

  // The Unicode map's text; else, for CIDs up to 255, the one-byte map's text.
  std::optional<std::string> to_unichr(std::uint32_t cid) const override {
    if (unicode_map_) {
      if (auto text = unicode_map_->get_unichr(cid)) return text;
    }
    if (cid < 256 && byte_text_[cid] != nullptr) return *byte_text_[cid];
    return std::nullopt;
  }

  // The explicit width, else the standard-14 width of the base font, else the default; x 0.001.
  // The one-byte codes are resolved when the font is built.
  double char_width(std::uint32_t cid) const override {
    return cid < 256 ? byte_widths_[cid] : wide_char_width(cid);
  }

  CharDisp char_disp(std::uint32_t cid) const override {
    if (!vertical_) return CharDisp::Horizontal{char_width(cid)};
    if (!disps_.empty()) {
      if (auto it = disps_.find(cid); it != disps_.end()) return it->second;
    }
    return default_disp_;
  }

  double default_width() const override { return default_width_; }
  const FontWidths& widths() const override { return widths_; }
  // FontName, else BaseFont (construction already puts the fallback name there).
  std::optional<std::string_view> fontname() const override {
    if (fontname_) return *fontname_;
    if (basefont_) return *basefont_;
    return std::nullopt;
  }
  bool is_vertical() const override { return vertical_; }
  double get_descent() const override { return descent_; }

  const DynCMap& cmap() const { return cmap_; }
  const std::optional<DynUnicodeMap>& unicode_map() const { return unicode_map_; }
  // Null for a font without a one-byte map.
  const std::shared_ptr<const EncodingMap>& cid2unicode() const { return cid2unicode_; }
  const std::unordered_map<std::uint32_t, CharDisp::Vertical>& disps() const { return disps_; }
  const CharDisp::Vertical& default_disp() const { return default_disp_; }
  const std::optional<std::string>& basefont() const { return basefont_; }

 private:
  PDFCIDFont() = default;
  // Fills the per-code tables from the fields above them.
  void resolve_byte_tables();
  double wide_char_width(std::uint32_t cid) const;
  // The width of a CID without an explicit one: the built-in metrics, else the default.
  double fallback_width(std::uint32_t cid) const;

  DynCMap cmap_;
  std::optional<DynUnicodeMap> unicode_map_;
  std::shared_ptr<const EncodingMap> cid2unicode_;
  bool vertical_ = false;
  double default_width_ = 1000.0;
  FontWidths widths_;
  std::unordered_map<std::uint32_t, CharDisp::Vertical> disps_;
  CharDisp::Vertical default_disp_;
  double descent_ = -0.25;
  std::optional<std::string> basefont_;
  std::optional<std::string> fontname_;

  // Derived once, for the per-glyph path. The metrics entry lives as long as the program; the
  // text pointers point into `cid2unicode_`, which this font keeps alive.
  const FontMetrics* metrics_ = nullptr;
  std::array<double, 256> byte_widths_{};
  std::array<const std::string*, 256> byte_text_{};
};

}  // namespace veltrin
