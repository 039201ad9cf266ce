// The document's cache of fonts built from indirect font dictionaries. It lives with the font
// code; the document only holds the guarded map.
#include <mutex>

#include "core/document/catalog.hpp"
#include "core/document/resolving.hpp"
#include "core/font/cid_font.hpp"

namespace veltrin {

std::size_t FontCacheKeyHash::operator()(const FontCacheKey& key) const noexcept {
  return std::hash<std::uint64_t>{}((std::uint64_t{key.objid} << 32) | key.genno);
}

BuiltFont PDFDocument::get_or_build_font(const FontCacheKey& key, std::size_t program_room,
                                         const FontBuilder& build) const {
  auto& cache = font_cache();
  {
    std::lock_guard lock(cache.mutex);
    // A cached font was built with its whole program; where that program would not fit, a
    // fresh build leaves it out, and so must this call.
    if (auto it = cache.value.find(key); it != cache.value.end() &&
                                         it->second.deps.reusable_here(this) &&
                                         it->second.built.program_bytes <= program_room) {
      return it->second.built;
    }
  }
  // Built without the lock. Two threads missing at once both build equal fonts; the first one
  // stored is the one every later call shares.
  ResolvingGuard::Scope scope;
  BuiltFont built = build();
  if (built.font == nullptr || built.program_left_out || scope.deps().refused) return built;
  std::lock_guard lock(cache.mutex);
  auto [it, inserted] = cache.value.try_emplace(key, CachedFont{built, scope.deps()});
  if (!inserted && !it->second.deps.reusable_here(this)) return built;
  return it->second.built;
}

}  // namespace veltrin
