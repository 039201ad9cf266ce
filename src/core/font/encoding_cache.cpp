// The document's cache of font encodings lives with the font code that builds the maps; the
// document only holds the guarded map.
#include <mutex>

#include "core/document/catalog.hpp"
#include "core/font/encoding_object.hpp"

namespace veltrin {

std::shared_ptr<const EncodingMap> PDFDocument::get_or_build_font_encoding(
    std::uint32_t objid, const PDFObject& encoding) const {
  auto& cache = font_encoding_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.value.find(objid); it != cache.value.end()) return it->second;
  }
  // Built without the lock: two threads missing at once both build, and the later insertion
  // stays; both maps are equal.
  auto built = encoding_from_object(encoding);
  if (!built) return nullptr;
  auto map = std::make_shared<const EncodingMap>(std::move(*built));
  std::lock_guard lock(cache.mutex);
  cache.value.insert_or_assign(objid, map);
  return map;
}

}  // namespace veltrin
