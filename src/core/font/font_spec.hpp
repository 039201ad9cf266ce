// Readers of the entries of a font dictionary, one per font property. They take entries as
// stored: a reference still in the dictionary counts as an entry of the wrong kind (the caller
// resolves what it wants read). None fails; a missing or mistyped entry gives the default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/font/char_disp.hpp"
#include "core/font/cmap.hpp"
#include "core/font/encoding.hpp"
#include "core/font/pdf_font.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// A name's text, or a string's bytes when they are valid UTF-8; nothing otherwise.
std::optional<std::string> obj_to_name(const PDFObject& obj);

// The code map named by Encoding (a name, or a stream's CMapName; the stream's data is never
// read): the identity maps, a two-byte map for the predefined character-collection maps, an
// empty map of that name for any other name, and an empty map when there is no name.
DynCMap get_cmap_from_spec(const PDFDict& spec);

// The code map of a CMap stream given as Encoding, from its decoded bytes: the stream's own
// code space, cidchar and cidrange entries, then the mappings of the predefined map that
// usecmap (or the stream's UseCMap entry) names, where it is one of those `get_cmap_from_spec`
// builds. Null when Encoding is no stream or the stream maps nothing this way.
std::shared_ptr<const CMap> get_embedded_cmap(const PDFDict& spec, ByteView data);

// "Registry-Ordering" from CIDSystemInfo when both are strings (decoded leniently, trimmed).
std::optional<std::string> get_cidcoding(const PDFDict& spec);

// The one-byte code-to-text map of Encoding: the named encoding for a name; for a dictionary,
// its BaseEncoding changed by its Differences. The base is `builtin` (the font program's own
// encoding), else StandardEncoding, where Encoding gives none: a dictionary without a
// BaseEncoding name, a missing Encoding, or one of any other kind (a stream, say).
std::shared_ptr<const EncodingMap> build_cid2unicode(
    const PDFDict& spec, std::shared_ptr<const EncodingMap> builtin = nullptr);

// Whether the font's FontDescriptor (a dictionary) names an embedded program of any kind.
bool embeds_font_program(const PDFDict& spec);

// W through `get_widths`; when that gives nothing, Widths from FirstChar (0 when it is not an
// integer; taken modulo 2^32). Every stored entry holds a width.
FontWidths parse_widths(const PDFDict& spec);

// A vertical font: the second element of DW2, else -1000. A horizontal one: DW, else 1000.
double get_default_width(const PDFDict& spec, bool vertical);

struct VerticalDisps {
  std::unordered_map<std::uint32_t, CharDisp::Vertical> disps;
  CharDisp::Vertical default_disp;
};
// W2 is not read, so `disps` stays empty. The default is (absent, 0) for a horizontal font and
// (absent, first element of DW2, else 880) for a vertical one.
VerticalDisps parse_vertical_disps(const PDFDict& spec, bool vertical);

// Descent of the FontDescriptor dictionary, per unit of font size.
double get_descent_from_descriptor(const PDFDict& spec);
// Descent / 1000 when Descent is a number, else -0.25.
double descent_of_descriptor(const PDFDict& descriptor);

}  // namespace veltrin
