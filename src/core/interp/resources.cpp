#include "core/interp/resources.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/font/encoding_object.hpp"
#include "core/font/font_program.hpp"
#include "core/interp/image_entries.hpp"
#include "core/limits.hpp"

namespace veltrin {

namespace {

// The value itself, or, for a reference, the object the document resolves it to (kept alive by
// `holder`); null for a reference that cannot be followed.
const PDFObject* follow(const PDFObject& value, const PDFDocument* doc, SharedObject& holder) {
  if (!value.is_ref()) return &value;
  if (doc == nullptr) return nullptr;
  auto resolved = doc->resolve_internal_shared(value);
  if (!resolved) return nullptr;
  holder = std::move(*resolved);
  return holder.get();
}

const PDFDict* follow_dict(const PDFObject* value, const PDFDocument* doc, SharedObject& holder) {
  if (value == nullptr) return nullptr;
  const PDFObject* target = follow(*value, doc, holder);
  return target ? target->dict_if() : nullptr;
}

const PDFArray* follow_array(const PDFObject* value, const PDFDocument* doc,
                             SharedObject& holder) {
  if (value == nullptr) return nullptr;
  const PDFObject* target = follow(*value, doc, holder);
  return target ? target->array_if() : nullptr;
}

const PDFStream* follow_stream(const PDFObject* value, const PDFDocument* doc,
                               SharedObject& holder) {
  if (value == nullptr) return nullptr;
  const PDFObject* target = follow(*value, doc, holder);
  return target ? target->stream_if() : nullptr;
}

// The first descendant font of a composite font, as a copy to merge into.
std::optional<PDFDict> get_descendant_font_spec(const PDFDict& spec, const PDFDocument* doc) {
  SharedObject array_holder, dict_holder;
  const PDFArray* descendants = follow_array(dict_get(spec, "DescendantFonts"), doc, array_holder);
  if (descendants == nullptr || descendants->empty()) return std::nullopt;
  const PDFDict* first = follow_dict(&descendants->front(), doc, dict_holder);
  if (first == nullptr) return std::nullopt;
  return *first;
}

// A font program decoded within what is left of the page's budget: decoding stops one byte past
// the room, which is enough to tell that a program passes it.
struct ProgramRoom {
  std::size_t room;
  std::size_t used = 0;
  bool left_out = false;

  std::optional<Bytes> take(const PDFStream& stream, const PDFDocument* doc) {
    const std::size_t left = room - used;
    auto bytes = stream_bytes(stream, doc, std::min(left, PDFDocument::kNoOutputLimit - 1) + 1);
    if (!bytes) return std::nullopt;
    if (bytes->size() > left) {
      left_out = true;
      return std::nullopt;
    }
    used += bytes->size();
    return bytes;
  }
};

// The embedded TrueType program of the font's descriptor.
std::optional<Bytes> extract_fontfile2(const PDFDict& spec, const PDFDocument* doc,
                                       ProgramRoom& programs) {
  SharedObject descriptor_holder, stream_holder;
  const PDFDict* descriptor = follow_dict(dict_get(spec, "FontDescriptor"), doc, descriptor_holder);
  if (descriptor == nullptr) return std::nullopt;
  const PDFStream* fontfile = follow_stream(dict_get(*descriptor, "FontFile2"), doc, stream_holder);
  if (fontfile == nullptr) return std::nullopt;
  return programs.take(*fontfile, doc);
}

// The built-in encoding of the embedded Type 1 (FontFile) or CFF (FontFile3 /Type1C) program of
// the font's descriptor; null without one, or when the program cannot be read or does not fit in
// what is left of the page's program budget.
std::shared_ptr<const EncodingMap> builtin_encoding(const PDFDict& spec, const PDFDocument* doc,
                                                    ProgramRoom& programs) {
  SharedObject descriptor_holder;
  const PDFDict* descriptor = follow_dict(dict_get(spec, "FontDescriptor"), doc, descriptor_holder);
  if (descriptor == nullptr) return nullptr;
  FontProgramKind kind = FontProgramKind::Type1;
  const PDFObject* entry = dict_get(*descriptor, "FontFile");
  if (entry == nullptr) {
    kind = FontProgramKind::CFF;
    entry = dict_get(*descriptor, "FontFile3");
  }
  if (entry == nullptr) return nullptr;
  SharedObject holder;
  const PDFStream* program = follow_stream(entry, doc, holder);
  if (program == nullptr) return nullptr;
  if (kind == FontProgramKind::CFF) {
    const PDFObject* subtype = program->get("Subtype");
    if (subtype == nullptr || subtype->name_if() == nullptr || *subtype->name_if() != "Type1C") {
      return nullptr;
    }
  }
  const std::optional<Bytes> bytes = programs.take(*program, doc);
  return bytes ? read_builtin_encoding(*bytes, kind) : nullptr;
}

// Replaces a reference entry by its object, when the document resolves it.
void resolve_entry(PDFDict& spec, std::string_view key, const PDFDocument* doc) {
  auto it = spec.find(key);
  if (it == spec.end() || !it->second.is_ref() || doc == nullptr) return;
  if (auto resolved = doc->resolve_internal_shared(it->second)) it->second = **resolved;
}

}  // namespace

std::optional<Bytes> stream_bytes(const PDFStream& stream, const PDFDocument* doc,
                                  std::size_t max_bytes) {
  if (doc != nullptr) {
    auto decoded = doc->decode_stream(stream, max_bytes);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  }
  const ByteView data = stream.get_data();
  return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(
                                               std::min<std::size_t>(data.size(), max_bytes)));
}

std::optional<Bytes> extract_tounicode(const PDFDict& spec, const PDFDocument* doc,
                                       std::size_t max_bytes) {
  const PDFObject* entry = dict_get(spec, "ToUnicode");
  if (entry == nullptr) return std::nullopt;
  if (const PDFStream* stream = entry->stream_if()) return stream_bytes(*stream, doc, max_bytes);
  if (!entry->is_ref() || doc == nullptr) return std::nullopt;
  SharedObject holder;
  const PDFStream* stream = follow_stream(entry, doc, holder);
  if (stream == nullptr) return std::nullopt;
  return stream_bytes(*stream, doc, max_bytes);
}

BuiltFont build_resource_font(const PDFObject& entry, std::optional<std::string> fallback_name,
                              const PDFDocument* doc, std::size_t program_room) {
  SharedObject holder;
  const PDFDict* dict = follow_dict(&entry, doc, holder);
  if (dict == nullptr) return {};
  PDFDict spec = *dict;

  const PDFObject* subtype = dict_get(spec, "Subtype");
  const bool is_type0 = subtype != nullptr && subtype->name_if() != nullptr &&
                        *subtype->name_if() == "Type0";
  if (is_type0) {
    if (auto descendant = get_descendant_font_spec(spec, doc)) {
      // Only these two entries of the composite font matter to the descendant's reading.
      for (std::string_view key : {"ToUnicode", "Encoding"}) {
        if (const PDFObject* value = dict_get(spec, key)) {
          descendant->insert_or_assign(std::string(key), *value);
        }
      }
      spec = std::move(*descendant);
    }
  }

  const std::optional<Bytes> tounicode = extract_tounicode(spec, doc);

  std::shared_ptr<const EncodingMap> encoding_override;
  if (auto it = spec.find("Encoding"); it != spec.end() && it->second.is_ref() && doc != nullptr) {
    const std::uint32_t objid = it->second.ref_if()->objid;
    if (auto resolved = doc->resolve_internal_shared(it->second)) {
      encoding_override = doc->get_or_build_font_encoding(objid, **resolved);
      it->second = **resolved;
    }
  }
  for (std::string_view key : {"Widths", "W", "FontDescriptor"}) resolve_entry(spec, key, doc);

  ProgramRoom programs{program_room};
  const std::optional<Bytes> ttf = extract_fontfile2(spec, doc, programs);
  // A composite font's Encoding CMap stream, read under the ToUnicode bounds; a simple font's
  // program, read only where its Encoding leaves the base encoding to the program.
  std::optional<Bytes> cmap;
  std::shared_ptr<const EncodingMap> builtin;
  if (const PDFObject* encoding = dict_get(spec, "Encoding"); is_type0) {
    if (encoding != nullptr && encoding->stream_if() != nullptr) {
      cmap = stream_bytes(*encoding->stream_if(), doc, limits::kMaxToUnicodeBytes);
    }
  } else if (base_is_builtin(encoding)) {
    builtin = builtin_encoding(spec, doc, programs);
  }
  auto view = [](const std::optional<Bytes>& bytes) -> std::optional<ByteView> {
    if (!bytes) return std::nullopt;
    return ByteView(*bytes);
  };
  FontInputs inputs{view(tounicode), view(ttf), view(cmap), std::move(builtin)};
  BuiltFont built;
  built.font = std::make_shared<const PDFCIDFont>(PDFCIDFont::build(
      spec, inputs, is_type0, std::move(fallback_name), std::move(encoding_override)));
  built.program_bytes = programs.used;
  built.program_left_out = programs.left_out;
  return built;
}

const SharedDict& empty_resource_dict() {
  // Never freed, like the other built-in values, so threads never see it destroyed.
  static const SharedDict* const empty = new SharedDict(std::make_shared<const PDFDict>());
  return *empty;
}

ResourceDicts open_resources(SharedDict dict, const PDFDocument* doc) {
  ResourceDicts out;
  if (dict != nullptr) out.dict = std::move(dict);
  // A dictionary found through a reference is kept alive by its shared object; a direct one by
  // the resource dictionary holding it.
  const auto sub_dict = [&](std::string_view key) -> SharedDict {
    const PDFObject* entry = dict_get(*out.dict, key);
    if (entry == nullptr) return nullptr;
    if (const PDFDict* direct = entry->dict_if()) return SharedDict(out.dict, direct);
    if (!entry->is_ref() || doc == nullptr) return nullptr;
    auto resolved = doc->resolve_internal_shared(*entry);
    if (!resolved || (*resolved)->dict_if() == nullptr) return nullptr;
    const PDFDict* target = (*resolved)->dict_if();
    return SharedDict(std::move(*resolved), target);
  };
  out.fonts = sub_dict("Font");
  out.xobjects = sub_dict("XObject");
  return out;
}

SharedStream load_xobject(const ResourceDicts& resources, std::string_view name,
                          const PDFDocument* doc) {
  if (resources.xobjects == nullptr) return nullptr;
  const PDFObject* entry = dict_get(*resources.xobjects, name);
  if (entry == nullptr) return nullptr;
  SharedStream stream;
  if (const PDFStream* direct = entry->stream_if()) {
    stream = SharedStream(resources.xobjects, direct);
  } else if (entry->is_ref() && doc != nullptr) {
    auto resolved = doc->resolve_internal_shared(*entry);
    if (!resolved || (*resolved)->stream_if() == nullptr) return nullptr;
    const PDFStream* target = (*resolved)->stream_if();
    stream = SharedStream(std::move(*resolved), target);
  } else {
    return nullptr;
  }
  if (doc == nullptr) return stream;
  const PDFObject* subtype = stream->get("Subtype");
  const bool image =
      subtype != nullptr && subtype->name_if() != nullptr && *subtype->name_if() == "Image";
  if (auto resolved = image ? resolve_image_entries(*stream, *doc)
                            : resolve_jbig2_globals(*stream, *doc)) {
    stream = std::make_shared<const PDFStream>(std::move(*resolved));
  }
  return stream;
}

}  // namespace veltrin
