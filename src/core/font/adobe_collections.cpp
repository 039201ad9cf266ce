/*
 * Finds an Adobe character collection by its CIDCoding name and gives a CID's text in it: first
 * the code point at the CID's index in the collection's dense table, where zero means none, then
 * its sorted CID-to-string list.
 */
#include "core/font/adobe_collections.hpp"

#include <algorithm>

#include "core/font/font_text.hpp"

namespace veltrin {

const adobe_collections_data::Collection* find_adobe_collection(std::string_view cidcoding) {
  for (const auto& collection : adobe_collections_data::collections()) {
    if (collection.cidcoding == cidcoding) return &collection;
  }
  return nullptr;
}

std::optional<std::string> CollectionUnicodeMap::get_unichr(std::uint32_t cid) const {
  if (collection == nullptr) return std::nullopt;
  if (cid < collection->points.size() && collection->points[cid] != 0) {
    return char_text(collection->points[cid]);
  }
  const auto& texts = collection->texts;
  // The binary search relies on `texts` being sorted by ascending cid.
  const auto it = std::lower_bound(
      texts.begin(), texts.end(), cid,
      [](const adobe_collections_data::CidText& entry, std::uint32_t c) { return entry.cid < c; });
  if (it == texts.end() || it->cid != cid) return std::nullopt;
  return std::string(it->text);
}

}  // namespace veltrin
