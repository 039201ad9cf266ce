// Loading a resource dictionary for the page interpreter: its fonts built and ready, its
// XObjects as streams, and the dictionary itself. Nothing here fails: whatever cannot be used is
// left out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/document/catalog.hpp"
#include "core/font/font_fwd.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

using FontMap =
    std::unordered_map<std::string, std::shared_ptr<const PDFCIDFont>, TextHash, std::equal_to<>>;
using XObjectMap = std::unordered_map<std::string, PDFStream, TextHash, std::equal_to<>>;

struct LoadedResources {
  PDFDict resources;   // every entry of the given dictionary, references kept
  FontMap fontmap;     // resource name (without slash) to font
  XObjectMap xobjmap;  // resource name to stream
};

// Without a document no reference is followed. With `cache_fonts`, fonts reached through a
// reference are shared through the document's font cache instead of being built again.
LoadedResources load_resources(const PDFDict& resources, const PDFDocument* doc,
                               bool cache_fonts);

// The font of one font resource entry (a font dictionary, directly or through a reference),
// built afresh; null when the entry is not a dictionary. With `cache`, the built-in encoding of
// an embedded font program is shared through the document.
std::shared_ptr<const PDFCIDFont> build_resource_font(const PDFObject& entry,
                                                      const std::string& name,
                                                      const PDFDocument* doc, bool cache = false);

// A DecodeParms value with every JBIG2Globals reference replaced by its object. References to
// parameter dictionaries and arrays are followed once each on a path (a loop stops there).
PDFObject resolve_decode_parms(const PDFObject& object, const PDFDocument& doc);

// The decoded ToUnicode stream of a font dictionary, cut after `max_bytes` bytes; none for a name
// or anything unusable.
std::optional<Bytes> extract_tounicode(const PDFDict& spec, const PDFDocument* doc,
                                       std::size_t max_bytes = limits::kMaxToUnicodeBytes);

// The Filter entry is the name JBIG2Decode in any letter case, or an array holding one.
bool stream_has_jbig2_filter(const PDFStream& stream);

// A stream's bytes: decoded through the document when there is one (none on error), else its
// decoded data when it holds them, else its raw data; cut after `max_bytes` bytes.
std::optional<Bytes> stream_bytes(const PDFStream& stream, const PDFDocument* doc,
                                  std::size_t max_bytes = PDFDocument::kNoOutputLimit);

}  // namespace veltrin
