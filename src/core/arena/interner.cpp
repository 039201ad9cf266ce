/*
 * A new text is copied into the bump region and appended to strings_. The index is then keyed by a
 * view of that copy, so key k reads strings_[k - 1]. clear empties all three together, which is
 * why a view must not be kept past it.
 */
#include "core/arena/interner.hpp"

#include <cstring>
#include <limits>
#include <string>

#include "core/utils/fatal.hpp"

namespace veltrin {

std::optional<std::uint32_t> StringInterner::get_or_intern(std::string_view text) {
  if (auto found = index_.find(text); found != index_.end()) return found->second;
  // At this point size is below the 32-bit maximum, so the key taken after the push is at most
  // that maximum and never wraps to 0.
  if (strings_.size() >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  // The map key views this copy, not the caller's text, which may not outlive the call.
  char* copy = storage_.allocate_array<char>(text.size());
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  const std::string_view stored(copy, text.size());
  strings_.push_back(stored);
  const auto key = static_cast<std::uint32_t>(strings_.size());
  index_.emplace(stored, key);
  return key;
}

std::string_view StringInterner::resolve(std::uint32_t key) const {
  if (key == 0 || key > strings_.size()) {
    fatal_error("string key " + std::to_string(key) + " out of range for an interner of " +
                std::to_string(strings_.size()) + " strings");
  }
  return strings_[key - 1];
}

void StringInterner::clear() {
  index_.clear();
  strings_.clear();
  storage_.reset();
}

std::size_t StringInterner::reserved_bytes() const {
  // Map nodes are left out; each bucket is counted as one pointer.
  return storage_.reserved_bytes() + strings_.capacity() * sizeof(std::string_view) +
         index_.bucket_count() * sizeof(void*);
}

}  // namespace veltrin
