#include "core/interp/image_entries.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image/filters.hpp"
#include "core/image/image_writer.hpp"
#include "core/image/palette.hpp"
#include "core/limits.hpp"

namespace veltrin {

namespace {

bool is_plain(const PDFObject& value) {
  return !value.is_array() && !value.is_dict() && !value.is_stream() && !value.is_ref();
}

bool is_jbig2_name(const PDFObject& value) {
  const std::string* name = value.name_if();
  return name != nullptr && is_jbig2_decode(*name);
}

// A reference among the value, the elements of an array, or the entries of a dictionary, at
// most two levels down: as deep as any entry the export reads.
bool mentions_ref(const PDFObject& value, int levels = 2) {
  if (value.is_ref()) return true;
  if (levels == 0) return false;
  if (const PDFArray* array = value.array_if()) {
    return std::ranges::any_of(*array,
                               [&](const PDFObject& e) { return mentions_ref(e, levels - 1); });
  }
  if (const PDFDict* dict = value.dict_if()) {
    return std::ranges::any_of(*dict, [&](const auto& e) { return mentions_ref(e.second, levels - 1); });
  }
  return false;
}

// A lookup string cut to the bytes a palette reads: a long one is not copied for every image
// that names it.
PDFObject palette_lookup(const Bytes& text) {
  const std::size_t used = std::min(text.size(), kMaxPaletteLookupBytes);
  return PDFObject::string(Bytes(text.begin(), text.begin() + std::ptrdiff_t(used)));
}

// A copy of a colour space, an indexed one with its lookup string cut to what a palette reads.
PDFObject palette_copy(const PDFObject& space) {
  const PDFArray* array = space.array_if();
  const Bytes* text = array != nullptr && array->size() >= 4 ? (*array)[3].string_if() : nullptr;
  if (text == nullptr || text->size() <= kMaxPaletteLookupBytes) return space;
  const std::string* family = (*array)[0].name_if();
  if (family == nullptr || !matches_colorspace(*family, "Indexed", "I")) return space;
  PDFArray out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    out.push_back(i == 3 ? palette_lookup(*text) : (*array)[i]);
  }
  return PDFObject::array(std::move(out));
}

struct PlainCopy {
  PDFObject operator()(const PDFObject& value) const { return value; }
};

// Follows references for one image. Reference objects on the current path are remembered, so
// that an array holding a reference to itself ends; shared references off the path are followed
// each time, so arrays sharing references level by level would double the work per level: past
// limits::kMaxPropertyValues values (elements and entries copied included) the rest is left as
// it stands.
struct EntryWalk {
  const PDFDocument& doc;
  bool jbig2 = false;
  std::vector<std::uint32_t> path;
  std::size_t values = 0;

  std::size_t room() const {
    return limits::kMaxPropertyValues - std::min(values, limits::kMaxPropertyValues);
  }
  bool spend(std::size_t n) {
    if (n > room()) {
      values = limits::kMaxPropertyValues;
      return false;
    }
    values += n;
    return true;
  }

  // The end of a reference chain, copied by `copy`, when it satisfies `wanted`; the value itself
  // otherwise.
  template <typename Wanted, typename Copy = PlainCopy>
  PDFObject followed(const PDFObject& value, Wanted wanted, Copy copy = {}) {
    if (!value.is_ref()) return value;
    auto resolved = doc.resolve_internal_shared(value);
    if (!resolved || !wanted(**resolved)) return value;
    return copy(**resolved);
  }

  // A plain value (a number, a name, a boolean, a string) given by reference.
  PDFObject plain(const PDFObject& value) {
    return followed(value, [](const PDFObject& o) { return is_plain(o); });
  }

  // A name, or an array (a filter chain, a colour space), given by reference and copied by
  // `copy`; the elements of the array that are references to names as well.
  template <typename Copy = PlainCopy>
  PDFObject names(const PDFObject& value, Copy copy = {}) {
    return array_of(value, [](const PDFObject& o) { return o.is_name(); }, copy);
  }

  // A name or an array given by reference, copied by `copy`, with the elements that are
  // references to a value `element` accepts followed.
  template <typename Element, typename Copy = PlainCopy>
  PDFObject array_of(const PDFObject& value, Element element, Copy copy = {}) {
    PDFObject out = followed(
        value,
        [&](const PDFObject& o) {
          const PDFArray* array = o.array_if();
          return array != nullptr ? array->size() <= room() : o.is_name();
        },
        copy);
    PDFArray* array = out.array_if();
    if (array == nullptr || !spend(array->size())) return out;
    for (PDFObject& e : *array) e = followed(e, element);
    return out;
  }

  // The profile stream of an ICC-based colour space (an array, its names followed) with the N
  // that gives its components.
  void icc_profile(PDFObject& space) {
    PDFArray* parts = space.array_if();
    if (parts == nullptr || parts->size() < 2) return;
    const std::string* family = (*parts)[0].name_if();
    if (family == nullptr || *family != "ICCBased") return;
    (*parts)[1] = followed((*parts)[1], [](const PDFObject& o) { return o.is_stream(); });
    if (PDFStream* profile = (*parts)[1].stream_if()) {
      if (auto n = profile->attrs.find("N"); n != profile->attrs.end()) {
        n->second = plain(n->second);
      }
    }
  }

  // A colour space as names(), an ICC-based one with its profile (whose N tells a gray one); an
  // indexed one also with its base (a name, or an array with its ICC profile), its highest index
  // and its lookup (a string, of which only the bytes a palette can use are kept, or a stream),
  // which its export reads.
  PDFObject colorspace(const PDFObject& value) {
    PDFObject out = names(value, palette_copy);
    icc_profile(out);
    PDFArray* array = out.array_if();
    if (array == nullptr || array->size() < 4) return out;
    const std::string* family = (*array)[0].name_if();
    if (family == nullptr || !matches_colorspace(*family, "Indexed", "I")) return out;
    PDFObject& base = (*array)[1];
    base = names(base);
    icc_profile(base);
    (*array)[2] = plain((*array)[2]);
    (*array)[3] = followed(
        (*array)[3], [](const PDFObject& o) { return o.string_if() != nullptr || o.is_stream(); },
        [](const PDFObject& o) {
          const Bytes* text = o.string_if();
          return text != nullptr ? palette_lookup(*text) : o;
        });
    return out;
  }

  PDFObject parms(const PDFObject& object, std::size_t depth) {
    if (depth >= limits::kMaxNestingDepth || !spend(1)) return object;
    if (const PDFArray* array = object.array_if()) {
      if (!spend(array->size())) return object;
      PDFArray out;
      out.reserve(array->size());
      for (const PDFObject& element : *array) out.push_back(parms(element, depth + 1));
      return PDFObject::array(std::move(out));
    }
    if (const PDFDict* dict = object.dict_if()) {
      if (!spend(dict->size())) return object;
      PDFDict out = *dict;
      for (auto& [key, value] : out) {
        if (!value.is_ref()) continue;
        if (jbig2 && key == "JBIG2Globals") {
          value = followed(value, [](const PDFObject& o) { return o.is_stream(); });
        } else {
          value = plain(value);
        }
      }
      return PDFObject::dict(std::move(out));
    }
    if (const PDFObjRef* ref = object.ref_if()) {
      if (std::ranges::find(path, ref->objid) != path.end()) return object;
      auto resolved = doc.resolve_internal_shared(object);
      if (!resolved) return object;
      path.push_back(ref->objid);
      PDFObject out = parms(**resolved, depth + 1);
      path.pop_back();
      return out;
    }
    return object;
  }
};

constexpr std::array<std::string_view, 8> kPlainKeys = {
    "Width", "W", "Height", "H", "BitsPerComponent", "BPC", "ImageMask", "IM"};
constexpr std::array<std::string_view, 2> kColorSpaceKeys = {"ColorSpace", "CS"};

}  // namespace

bool stream_has_jbig2_filter(const PDFStream& stream) {
  const PDFObject* filter = stream.get("Filter");
  if (filter == nullptr) return false;
  if (is_jbig2_name(*filter)) return true;
  const PDFArray* filters = filter->array_if();
  return filters != nullptr && std::ranges::any_of(*filters, is_jbig2_name);
}

PDFObject resolve_decode_parms(const PDFObject& object, const PDFDocument& doc, bool jbig2) {
  EntryWalk walk{doc, jbig2, {}, 0};
  return walk.parms(object, 0);
}

std::optional<PDFStream> resolve_jbig2_globals(const PDFStream& stream, const PDFDocument& doc) {
  const PDFObject* parms = stream.get("DecodeParms");
  if (parms == nullptr || !stream_has_jbig2_filter(stream)) return std::nullopt;
  PDFStream out = stream;
  out.attrs.insert_or_assign("DecodeParms", resolve_decode_parms(*parms, doc));
  return out;
}

std::optional<PDFStream> resolve_image_entries(const PDFStream& stream, const PDFDocument& doc) {
  const auto mentions = [&](std::string_view key, int levels) {
    const PDFObject* value = stream.get(key);
    return value != nullptr && mentions_ref(*value, levels);
  };
  const auto plain_ref = [&](std::string_view key) { return mentions(key, 1); };
  // An indexed colour space holds its references one level further down (its base's profile).
  const auto space_ref = [&](std::string_view key) { return mentions(key, 2); };
  if (std::ranges::none_of(kPlainKeys, plain_ref) && !mentions("Filter", 1) &&
      !mentions("Decode", 1) && std::ranges::none_of(kColorSpaceKeys, space_ref) &&
      !mentions("DecodeParms", 2)) {
    return std::nullopt;
  }

  // Copied entry by entry, so that a long lookup string of an indexed colour space is not.
  PDFStream out(PDFDict{}, stream.rawdata);
  out.rawdata_decrypted = stream.rawdata_decrypted;
  out.data = stream.data;
  out.objid = stream.objid;
  out.genno = stream.genno;
  out.attrs.reserve(stream.attrs.size());
  for (const auto& [key, value] : stream.attrs) {
    const bool space = std::ranges::find(kColorSpaceKeys, key) != kColorSpaceKeys.end();
    out.attrs.emplace(key, space ? palette_copy(value) : value);
  }
  EntryWalk walk{doc, false, {}, 0};
  for (const std::string_view key : kPlainKeys) {
    if (auto it = out.attrs.find(key); it != out.attrs.end()) it->second = walk.plain(it->second);
  }
  for (const std::string_view key : kColorSpaceKeys) {
    if (auto it = out.attrs.find(key); it != out.attrs.end()) {
      it->second = walk.colorspace(it->second);
    }
  }
  if (auto it = out.attrs.find("Filter"); it != out.attrs.end()) {
    it->second = walk.names(it->second);
  }
  if (auto it = out.attrs.find("Decode"); it != out.attrs.end()) {
    it->second =
        walk.array_of(it->second, [](const PDFObject& o) { return o.number_if().has_value(); });
  }
  walk.jbig2 = stream_has_jbig2_filter(out);
  if (auto it = out.attrs.find("DecodeParms"); it != out.attrs.end()) {
    it->second = walk.parms(it->second, 0);
  }
  return out;
}

}  // namespace veltrin
