/*
 * Hands out font ids, either fresh ones or, with caching, one id per object number.
 */
#include "core/interp/resource_manager.hpp"

namespace veltrin {

std::uint64_t PDFResourceManager::get_font(std::optional<std::uint64_t> objid) {
  if (!objid || !caching_) return next_font_id_++;
  // Example with caching on: calls with 7, 7, none, then 9 return 1, 1, 2, 3.
  auto [it, inserted] = cached_fonts_.try_emplace(*objid, next_font_id_);
  if (inserted) ++next_font_id_;
  return it->second;
}

}  // namespace veltrin
