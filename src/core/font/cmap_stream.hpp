// The reader of a CMap embedded as a composite font's Encoding stream: its code-space ranges,
// cidchar and cidrange entries, writing mode and the name given to usecmap. Read as one run of
// tokens, under the same bounds as a ToUnicode stream; malformed entries are skipped.
#pragma once

#include <optional>
#include <string>

#include "core/font/cmap.hpp"
#include "core/font/unicode_map.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

struct EmbeddedCMap {
  CMap map;                              // code space, explicit codes and ranges
  std::optional<std::string> usecmap;    // the CMap whose mappings this one extends
  std::optional<bool> vertical;          // from /WMode
};

// None when the stream names neither an entry nor a usecmap.
std::optional<EmbeddedCMap> read_embedded_cmap(ByteView data);

// The ToUnicode map of a font whose codes pass through an embedded CMap, keyed by CID instead
// of by code: a ToUnicode stream maps character codes, while the font looks text up by the CID
// a code decodes to. Codes the map does not decode are left out; where several codes decode to
// one CID, the first one's text stays.
UnicodeMap unicode_map_by_cid(const UnicodeMap& by_code, const CMap& cmap);

}  // namespace veltrin
