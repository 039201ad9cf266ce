// The resources of the page interpreter: a resource dictionary shared as it stands, the fonts
// and XObjects loaded from it, and what font building needs fetched from the document. Nothing
// here fails: whatever cannot be used is left out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/document/catalog.hpp"
#include "core/font/font_fwd.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

using SharedDict = std::shared_ptr<const PDFDict>;
using SharedStream = std::shared_ptr<const PDFStream>;
// Fonts selected so far under the resources in force, by resource name (without slash); null
// for an entry that is not a usable font.
using FontMap =
    std::unordered_map<std::string, std::shared_ptr<const PDFCIDFont>, TextHash, std::equal_to<>>;
// XObjects invoked so far under the resources in force, by resource name; null for an entry that
// is not a stream.
using XObjectMap = std::unordered_map<std::string, SharedStream, TextHash, std::equal_to<>>;

// A resource dictionary as the content run under it sees it: shared with whatever holds it (the
// page, a form's stream, an object the document resolved) and never copied, with its Font and
// XObject dictionaries followed through references. Fonts and XObjects are loaded from them
// when the content selects them, not beforehand.
// The empty dictionary of content run without resources; shared by every such run.
const SharedDict& empty_resource_dict();

struct ResourceDicts {
  SharedDict dict = empty_resource_dict();  // an empty dictionary stands for no resources
  SharedDict fonts;     // null when absent or not a dictionary
  SharedDict xobjects;  // likewise
};

// Without a document no reference is followed. A null `dict` counts as empty.
ResourceDicts open_resources(SharedDict dict, const PDFDocument* doc);

// The XObject of resource name `name`, ready to draw: its stream, with the entries of an image
// that are given by reference followed (resolve_image_entries), and the JBIG2 globals of any
// other stream with a JBIG2 filter made direct (resolve_jbig2_globals); null when the name is
// missing or its entry is not a stream.
SharedStream load_xobject(const ResourceDicts& resources, std::string_view name,
                          const PDFDocument* doc);

// The font of one font resource entry (a font dictionary, directly or through a reference),
// built afresh, with `fallback_name` as the name of a font whose dictionary names none. Its font
// program is read only when it decodes to at most `program_room` bytes; otherwise the font is
// built without it and says so. A null font when the entry is not a dictionary.
BuiltFont build_resource_font(const PDFObject& entry, std::optional<std::string> fallback_name,
                              const PDFDocument* doc,
                              std::size_t program_room = PDFDocument::kNoOutputLimit);

// The decoded ToUnicode stream of a font dictionary, cut after `max_bytes` bytes; none for a name
// or anything unusable.
std::optional<Bytes> extract_tounicode(const PDFDict& spec, const PDFDocument* doc,
                                       std::size_t max_bytes = limits::kMaxToUnicodeBytes);

// A stream's bytes: decoded through the document when there is one (none on error), else its
// decoded data when it holds them, else its raw data; cut after `max_bytes` bytes.
std::optional<Bytes> stream_bytes(const PDFStream& stream, const PDFDocument* doc,
                                  std::size_t max_bytes = PDFDocument::kNoOutputLimit);

}  // namespace veltrin
