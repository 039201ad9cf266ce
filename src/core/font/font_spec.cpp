/*
 * Reads the entries of a PDF font dictionary into the values the font code uses. For code maps
 * there are two paths. `get_cmap_from_spec` works from the Encoding name alone.
 * `get_embedded_cmap` works from a CMap stream's bytes, which the caller decodes first, and adds
 * what `add_predefined_mappings` builds for a usecmap name. `build_cid2unicode` takes a one-byte
 * encoding from Encoding, the program's own encoding or StandardEncoding, plus Differences. The
 * remaining readers give widths, default widths, vertical displacement and descent, each falling
 * back to a fixed default.
 */
#include "core/font/font_spec.hpp"

#include "core/font/cmap_db.hpp"
#include "core/font/cmap_stream.hpp"
#include "core/font/encoding_object.hpp"
#include "core/font/font_text.hpp"
#include "core/font/w_array.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

// DW2 element `index` when DW2 is an array of at least two elements and that one is a number.
std::optional<double> dw2_element(const PDFDict& spec, std::size_t index) {
  // Callers pass 0 for the vertical displacement and 1 for the vertical advance; the size check
  // covers both, so a one-element DW2 gives nothing for either.
  const PDFObject* dw2 = dict_get(spec, "DW2");
  const PDFArray* values = dw2 ? dw2->array_if() : nullptr;
  if (values == nullptr || values->size() < 2) return std::nullopt;
  return (*values)[index].number_if();
}

// A name is taken as is; a stream's CMapName goes through `obj_to_name`, so a string of valid
// UTF-8 also counts. Any other kind gives no name.
std::optional<std::string> cmap_name(const PDFDict& spec) {
  const PDFObject* encoding = dict_get(spec, "Encoding");
  if (encoding == nullptr) return std::nullopt;
  if (const std::string* name = encoding->name_if()) return *name;
  if (const PDFStream* stream = encoding->stream_if()) {
    if (const PDFObject* name = stream->get("CMapName")) return obj_to_name(*name);
  }
  return std::nullopt;
}

// The code map a predefined name stands for, as far as it is built here: codes as their own
// CIDs for the identity and two-byte names, nothing for the others.
void add_predefined_mappings(CMap& map, std::string_view name) {
  Bytes low, high;
  if (CMapDB::is_identity_cmap_byte(name)) {
    low = {0x00};
    high = {0xFF};
  } else if (CMapDB::is_identity_cmap(name) || CMapDB::is_cjk_2byte_cmap(name)) {
    low = {0x00, 0x00};
    high = {0xFF, 0xFF};
  } else {
    return;
  }
  // A starting CID of 0 maps each code to the CID of the same value: code 0x1234 gives CID 0x1234.
  map.add_cid_range(low, high, 0);
  // A stream that cuts codes by its own code space must also cut the predefined map's codes.
  if (!map.codespace.empty()) map.codespace.push_back({std::move(low), std::move(high)});
}

// Ranges past which decoding looks a code's range up in an index rather than trying each.
constexpr std::size_t kIndexedRanges = 8;

std::string trimmed_text(const Bytes& bytes) {
  const std::string text = lossy_utf8(bytes);
  return std::string(trim_white(text));
}

}  // namespace

std::optional<std::string> obj_to_name(const PDFObject& obj) {
  if (const std::string* name = obj.name_if()) return *name;
  if (const Bytes* bytes = obj.string_if(); bytes && is_valid_utf8(*bytes)) {
    return std::string(as_chars(*bytes));
  }
  return std::nullopt;
}

DynCMap get_cmap_from_spec(const PDFDict& spec) {
  const std::optional<std::string> name = cmap_name(spec);
  if (!name) return DynCMap();
  // Vertical is judged from the name for all three cases below, so "Identity-V" gives a vertical
  // identity map.
  const bool vertical = CMapDB::is_vertical(*name);
  if (CMapDB::is_identity_cmap_byte(*name)) return DynCMap(IdentityCMapByte{vertical});
  if (CMapDB::is_identity_cmap(*name)) return DynCMap(IdentityCMap{vertical});
  CMap map;
  map.set_vertical(vertical);
  map.attrs.emplace("CMapName", *name);
  // The predefined two-byte maps are read as their own code values; any other name stays an
  // empty map, which decodes nothing.
  if (CMapDB::is_cjk_2byte_cmap(*name)) {
    map.add_cid_range(Bytes{0x00, 0x00}, Bytes{0xFF, 0xFF}, 0);
  }
  return DynCMap(std::move(map));
}

std::shared_ptr<const CMap> get_embedded_cmap(const PDFDict& spec, ByteView data) {
  const PDFObject* encoding = dict_get(spec, "Encoding");
  const PDFStream* stream = encoding ? encoding->stream_if() : nullptr;
  if (stream == nullptr) return nullptr;
  // Only the decoded bytes are parsed; the stream's own dictionary supplies just UseCMap and
  // WMode.
  std::optional<EmbeddedCMap> embedded = read_embedded_cmap(data);
  if (!embedded) return nullptr;
  std::optional<std::string> usecmap = std::move(embedded->usecmap);
  // A usecmap operator in the data takes precedence over the stream's UseCMap entry.
  if (const PDFObject* use = stream->get("UseCMap"); !usecmap && use) usecmap = obj_to_name(*use);

  CMap& map = embedded->map;
  // The range count is taken before the predefined map may add one, so the check below can tell
  // whether that call added anything.
  const std::size_t own_ranges = map.ranges.size();
  const bool own_codes = own_ranges > 0 || !map.code1_to_cid.empty() ||
                         !map.code2_to_cid.empty() || !map.code_to_cid.empty();
  if (usecmap) add_predefined_mappings(map, *usecmap);
  // Example: data with only a code space and usecmap /Identity-H has no own codes, but the range
  // count goes from 0 to 1, so the map is kept. The same data with a usecmap naming any other map
  // gives null.
  if (!own_codes && map.ranges.size() == own_ranges) return nullptr;  // nothing readable

  std::optional<std::string> name = cmap_name(spec);
  if (name) map.attrs.emplace("CMapName", *name);
  // Vertical writing is chosen in this order: the data's own WMode, then the stream's WMode entry
  // (1 is vertical, any other integer horizontal), then the Encoding name.
  bool vertical = name && CMapDB::is_vertical(*name);
  if (const PDFObject* wmode = stream->get("WMode"); wmode && wmode->int_if()) {
    vertical = *wmode->int_if() == 1;
  }
  map.set_vertical(embedded->vertical.value_or(vertical));
  // With more than eight ranges, lookups go through an index instead of a scan of every range.
  if (map.ranges.size() > kIndexedRanges) map.index_ranges();
  return std::make_shared<const CMap>(std::move(map));
}

std::optional<std::string> get_cidcoding(const PDFDict& spec) {
  const PDFObject* info = dict_get(spec, "CIDSystemInfo");
  const PDFDict* dict = info ? info->dict_if() : nullptr;
  if (dict == nullptr) return std::nullopt;
  const PDFObject* registry = dict_get(*dict, "Registry");
  const PDFObject* ordering = dict_get(*dict, "Ordering");
  if (registry == nullptr || ordering == nullptr || !registry->string_if() ||
      !ordering->string_if()) {
    return std::nullopt;
  }
  // Example: Registry "Adobe" and Ordering " Japan1 " give "Adobe-Japan1".
  return trimmed_text(*registry->string_if()) + "-" + trimmed_text(*ordering->string_if());
}

std::shared_ptr<const EncodingMap> build_cid2unicode(const PDFDict& spec,
                                                     std::shared_ptr<const EncodingMap> builtin) {
  const PDFObject* encoding = dict_get(spec, "Encoding");
  // When Encoding supplies its own base and `encoding_from_object` yields a map, that map is the
  // whole result. If it yields nothing, the code falls through to the program-encoding path below.
  if (!base_is_builtin(encoding)) {
    if (auto map = encoding_from_object(*encoding)) {
      return std::make_shared<const EncodingMap>(std::move(*map));
    }
  }
  // The Differences are applied either to StandardEncoding, when the font program gave no
  // encoding, or to a copy of `builtin`.
  std::vector<DiffEntry> differences = differences_of(encoding);
  if (builtin == nullptr) {
    return std::make_shared<const EncodingMap>(
        EncodingDB::get_encoding("StandardEncoding", differences, GlyphNaming::Font));
  }
  // With no Differences, the program's map is shared as is rather than copied.
  if (differences.empty()) return builtin;
  EncodingMap map = *builtin;
  apply_differences(map, differences, GlyphNaming::Font);
  return std::make_shared<const EncodingMap>(std::move(map));
}

bool embeds_font_program(const PDFDict& spec) {
  const PDFObject* descriptor = dict_get(spec, "FontDescriptor");
  const PDFDict* dict = descriptor ? descriptor->dict_if() : nullptr;
  if (dict == nullptr) return false;
  // Presence of any of the three keys is enough; the value is not inspected.
  return dict_get(*dict, "FontFile") || dict_get(*dict, "FontFile2") ||
         dict_get(*dict, "FontFile3");
}

FontWidths parse_widths(const PDFDict& spec) {
  FontWidths out;
  // W takes precedence: Widths is read only when W is missing, is not an array or gives no
  // entries.
  if (const PDFObject* w = dict_get(spec, "W"); w && w->array_if()) {
    for (const auto& [cid, width] : get_widths(*w->array_if())) out.emplace(cid, width);
  }
  if (!out.empty()) return out;
  const PDFObject* widths = dict_get(spec, "Widths");
  if (widths == nullptr || widths->array_if() == nullptr) return out;
  std::uint32_t cid = 0;
  if (const PDFObject* first = dict_get(spec, "FirstChar"); first && first->int_if()) {
    cid = static_cast<std::uint32_t>(*first->int_if());  // modulo 2^32
  }
  // Example: FirstChar 32 and Widths [250 null 333] give 32→250 and 34→333. The null element
  // stores nothing, but it still moves the code on.
  for (const PDFObject& element : *widths->array_if()) {
    if (auto width = element.number_if()) out.insert_or_assign(cid, *width);
    ++cid;
  }
  return out;
}

double get_default_width(const PDFDict& spec, bool vertical) {
  // Without a usable DW2 the defaults are 880 (displacement) and -1000 (advance).
  if (vertical) return dw2_element(spec, 1).value_or(-1000.0);
  const PDFObject* dw = dict_get(spec, "DW");
  return (dw ? dw->number_if() : std::nullopt).value_or(1000.0);
}

VerticalDisps parse_vertical_disps(const PDFDict& spec, bool vertical) {
  VerticalDisps out;
  out.default_disp.vy = vertical ? dw2_element(spec, 0).value_or(880.0) : 0.0;
  return out;
}

double get_descent_from_descriptor(const PDFDict& spec) {
  const PDFObject* descriptor = dict_get(spec, "FontDescriptor");
  const PDFDict* dict = descriptor ? descriptor->dict_if() : nullptr;
  return dict ? descent_of_descriptor(*dict) : -0.25;
}

double descent_of_descriptor(const PDFDict& descriptor) {
  const PDFObject* descent = dict_get(descriptor, "Descent");
  auto value = descent ? descent->number_if() : std::nullopt;
  // Example: a Descent of -200 gives -0.2.
  return value ? *value / 1000.0 : -0.25;
}

}  // namespace veltrin
