// The document's cache of fonts built from indirect font dictionaries. It lives with the font
// code; the document only holds the guarded map.
#include <mutex>

#include "core/document/catalog.hpp"
#include "core/document/resolving.hpp"
#include "core/font/cid_font.hpp"

namespace veltrin {

std::size_t FontCacheKeyHash::operator()(const FontCacheKey& key) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(key.name);
  const std::uint64_t ref = (std::uint64_t{key.objid} << 32) | key.genno;
  h ^= std::hash<std::uint64_t>{}(ref) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

std::shared_ptr<const PDFCIDFont> PDFDocument::get_or_build_font(const FontCacheKey& key,
                                                                 const FontBuilder& build) const {
  auto& cache = font_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.value.find(key);
        it != cache.value.end() && it->second.deps.reusable_here(this)) {
      return it->second.font;
    }
  }
  // Built without the lock. Two threads missing at once both build equal fonts; the first one
  // stored is the one every later call shares.
  ResolvingGuard::Scope scope;
  auto font = build();
  if (font == nullptr || scope.deps().refused) return font;
  std::lock_guard lock(cache.mutex);
  auto [it, inserted] = cache.value.try_emplace(key, CachedFont{font, scope.deps()});
  if (!inserted && !it->second.deps.reusable_here(this)) return font;
  return it->second.font;
}

}  // namespace veltrin
