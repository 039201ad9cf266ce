// The document's cache of the built-in encodings of embedded font programs lives with the font
// code; the document only holds the guarded map.
#include <mutex>

#include "core/document/catalog.hpp"
#include "core/document/resolving.hpp"
#include "core/font/encoding.hpp"

namespace veltrin {

std::shared_ptr<const EncodingMap> PDFDocument::get_or_build_program_encoding(
    const PDFObjRef& program, const ProgramEncodingBuilder& build) const {
  auto& cache = program_encoding_cache_;
  const std::uint64_t key = (std::uint64_t{program.objid} << 32) | program.genno;
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.value.find(key);
        it != cache.value.end() && it->second.deps.reusable_here(this)) {
      return it->second.encoding;
    }
  }
  // Read without the lock. Two threads missing at once both read the same program; the first
  // result stored is the one every later call shares.
  ResolvingGuard::Scope scope;
  auto encoding = build();
  if (scope.deps().refused) return encoding;
  std::lock_guard lock(cache.mutex);
  auto [it, inserted] = cache.value.try_emplace(key, CachedProgramEncoding{encoding, scope.deps()});
  if (!inserted && !it->second.deps.reusable_here(this)) return encoding;
  return it->second.encoding;
}

}  // namespace veltrin
