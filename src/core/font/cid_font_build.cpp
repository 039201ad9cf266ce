// Building a font from its font dictionary. Nothing here fails: each entry that is missing or
// of the wrong kind gives its default.
#include <string_view>
#include <utility>

#include "core/font/adobe_collections.hpp"
#include "core/font/cid_font.hpp"
#include "core/font/cmap_db.hpp"
#include "core/font/cmap_stream.hpp"
#include "core/font/encoding_object.hpp"
#include "core/font/font_spec.hpp"
#include "core/font/jis_map.hpp"
#include "core/font/symbol_encoding.hpp"
#include "core/font/tounicode.hpp"
#include "core/font/truetype.hpp"

namespace veltrin {
namespace {

// Whether the font's CIDs are its codes read through a predefined Unicode CMap, so that each
// CID is the character itself.
bool cids_are_unicode(const DynCMap& cmap, const CMap* embedded_cmap) {
  const CMap* map = cmap.cmap_if();
  if (map == nullptr || map == embedded_cmap) return false;
  const auto name = map->attrs.find("CMapName");
  return name != map->attrs.end() && CMapDB::is_unicode_cmap(name->second);
}

// The CID-to-text map: a ToUnicode stream that maps something (keyed by CID through an
// embedded CMap), an Identity name, the characters themselves where a Unicode CMap made the
// CIDs, the embedded TrueType cmap of a font whose CIDs are glyph ids, the map of the Adobe
// character collection the CIDs follow, or the built-in Japanese map.
std::optional<DynUnicodeMap> get_unicode_map(const PDFDict& spec,
                                             std::optional<ByteView> tounicode_data,
                                             std::optional<ByteView> ttf_data,
                                             const std::optional<std::string>& cidcoding,
                                             const DynCMap& cmap, const CMap* embedded_cmap) {
  if (tounicode_data && !tounicode_data->empty()) {
    UnicodeMap parsed = parse_tounicode_cmap(*tounicode_data);
    if (!parsed.is_empty()) {
      if (embedded_cmap != nullptr) parsed = unicode_map_by_cid(parsed, *embedded_cmap);
      return DynUnicodeMap(std::move(parsed));
    }
  }
  if (const PDFObject* tounicode = dict_get(spec, "ToUnicode")) {
    const std::string* name = tounicode->name_if();
    if (name && name->find("Identity") != std::string::npos) {
      return DynUnicodeMap(IdentityUnicodeMap{});
    }
  }
  // Without a ToUnicode map the Unicode CMap's codes are the text: the Japanese map below is
  // keyed by other codes and would read them as unrelated characters or not at all.
  if (cids_are_unicode(cmap, embedded_cmap)) return DynUnicodeMap(IdentityUnicodeMap{});
  if ((cidcoding == "Adobe-Identity" || cidcoding == "Adobe-UCS") && ttf_data) {
    // The reader's errors only mean the font has no usable cmap.
    if (auto map = create_unicode_map_from_ttf(*ttf_data)) return DynUnicodeMap(std::move(*map));
    return std::nullopt;
  }
  // Where the CIDs are a collection's own (an identity code map, or a CMap stream the file
  // embeds), the collection's map gives their text. A predefined CJK CMap other than a Unicode
  // one makes each CID the two-byte code itself, which only the Japanese map below reads.
  if (cidcoding && (cmap.cmap_if() == nullptr || cmap.cmap_if() == embedded_cmap)) {
    if (const auto* collection = find_adobe_collection(*cidcoding)) {
      return DynUnicodeMap(CollectionUnicodeMap{collection});
    }
  }
  if (cidcoding == "Adobe-Japan1") return DynUnicodeMap(create_jis_unicode_map());
  return std::nullopt;
}

std::optional<std::string> get_fontname(const PDFDict& spec) {
  const PDFObject* descriptor = dict_get(spec, "FontDescriptor");
  const PDFDict* dict = descriptor ? descriptor->dict_if() : nullptr;
  if (dict == nullptr) return std::nullopt;
  const PDFObject* name = dict_get(*dict, "FontName");
  return name ? obj_to_name(*name) : std::nullopt;
}

// The one-byte code-to-text map. The document's cached map of an indirect Encoding was built
// over StandardEncoding, so it serves only where the built-in encoding plays no part.
std::shared_ptr<const EncodingMap> get_cid2unicode(
    const PDFDict& spec, std::shared_ptr<const EncodingMap> builtin,
    std::shared_ptr<const EncodingMap> cid2unicode_override) {
  if (builtin == nullptr && !embeds_font_program(spec)) {
    if (const PDFObject* basefont = dict_get(spec, "BaseFont")) {
      if (auto name = obj_to_name(*basefont)) builtin = standard_symbolic_encoding(*name);
    }
  }
  if (builtin && base_is_builtin(dict_get(spec, "Encoding"))) {
    return build_cid2unicode(spec, std::move(builtin));
  }
  if (cid2unicode_override) return cid2unicode_override;
  return build_cid2unicode(spec);
}

}  // namespace

PDFCIDFont PDFCIDFont::new_with_ttf_and_cid2unicode(
    const PDFDict& spec, std::optional<ByteView> tounicode_data, std::optional<ByteView> ttf_data,
    bool is_type0, std::optional<std::string> fallback_fontname,
    std::shared_ptr<const EncodingMap> cid2unicode_override) {
  FontInputs inputs;
  inputs.tounicode = tounicode_data;
  inputs.truetype = ttf_data;
  return build(spec, inputs, is_type0, std::move(fallback_fontname),
               std::move(cid2unicode_override));
}

PDFCIDFont PDFCIDFont::build(const PDFDict& spec, const FontInputs& inputs, bool is_type0,
                             std::optional<std::string> fallback_fontname,
                             std::shared_ptr<const EncodingMap> cid2unicode_override) {
  PDFCIDFont font;
  std::shared_ptr<const CMap> embedded_cmap =
      inputs.cmap ? get_embedded_cmap(spec, *inputs.cmap) : nullptr;
  font.cmap_ = embedded_cmap ? DynCMap(embedded_cmap) : get_cmap_from_spec(spec);
  font.vertical_ = font.cmap_.is_vertical();
  font.unicode_map_ = get_unicode_map(spec, inputs.tounicode, inputs.truetype,
                                      get_cidcoding(spec), font.cmap_, embedded_cmap.get());
  if (!is_type0) {
    font.cid2unicode_ =
        get_cid2unicode(spec, inputs.builtin_encoding, std::move(cid2unicode_override));
  }
  font.widths_ = parse_widths(spec);
  font.default_width_ = get_default_width(spec, font.vertical_);
  VerticalDisps disps = parse_vertical_disps(spec, font.vertical_);
  font.disps_ = std::move(disps.disps);
  font.default_disp_ = disps.default_disp;
  font.descent_ = get_descent_from_descriptor(spec);
  if (const PDFObject* basefont = dict_get(spec, "BaseFont")) {
    font.basefont_ = obj_to_name(*basefont);
  }
  font.fontname_ = get_fontname(spec);
  if (!font.fontname_) {
    font.fontname_ = font.basefont_ ? font.basefont_ : std::move(fallback_fontname);
  }
  font.resolve_byte_tables();
  return font;
}

PDFCIDFont PDFCIDFont::create(const PDFDict& spec, std::optional<ByteView> tounicode_data) {
  return new_with_ttf_and_cid2unicode(spec, tounicode_data, std::nullopt, false, std::nullopt,
                                      nullptr);
}

}  // namespace veltrin
