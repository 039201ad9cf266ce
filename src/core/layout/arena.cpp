/*
 * Implements the page arena's lookups and interning. Strings go through the interner. Colours go
 * through two stores: a list of owned component vectors, and a hash index whose keys view into
 * those vectors. A reset clears all of these together, so every key, id and record from the
 * previous page stops being valid.
 */
#include "core/layout/arena.hpp"

#include <bit>
#include <string>
#include <utility>

#include "core/utils/fatal.hpp"

namespace veltrin {

std::size_t PageArena::ColorKeyHash::operator()(const ColorKey& key) const {
  // FNV-1a over the components' bit patterns, folded into the size.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ key.size;
  for (std::size_t i = 0; i < key.size; ++i) {
    h ^= std::bit_cast<std::uint64_t>(key.data[i]);
    h *= 0x100000001b3ULL;
  }
  // The high half is folded into the low one, so a 32-bit size_t still depends on every bit of the
  // 64-bit state.
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool PageArena::ColorKeyEq::operator()(const ColorKey& a, const ColorKey& b) const {
  // Keys of different lengths never match, so a one-component and a three-component colour with
  // the same first value stay apart.
  if (a.size != b.size) return false;
  for (std::size_t i = 0; i < a.size; ++i) {
    if (std::bit_cast<std::uint64_t>(a.data[i]) != std::bit_cast<std::uint64_t>(b.data[i])) {
      return false;
    }
  }
  return true;
}

void PageArena::reset() {
  // Clearing the colour list destroys the vectors that the index keys point into, so the index
  // must be cleared in the same step.
  bump_.reset();
  interner_.clear();
  colors_.clear();
  color_index_.clear();
}

ArenaContext PageArena::context() { return ArenaContext(*this); }

StrKey PageArena::intern(std::string_view text) {
  const auto key = interner_.get_or_intern(text);
  if (!key) fatal_error("Failed to get or intern string");
  return StrKey{*key};
}

std::string_view PageArena::resolve(StrKey key) const {
  return interner_.resolve(std::to_underlying(key));
}

std::span<const double> PageArena::color(ColorId id) const {
  const std::size_t index = std::to_underlying(id);
  if (index >= colors_.size()) {
    fatal_error("colour id " + std::to_string(index) + " out of range for " +
                std::to_string(colors_.size()) + " colours");
  }
  return colors_[index];
}

ColorId PageArena::intern_color(std::span<const double> components) {
  // While the index is empty, the lookup is skipped, so the first colour of each page is not
  // hashed twice.
  if (!color_index_.empty()) {
    const auto found = color_index_.find(ColorKey{components.data(), components.size()});
    if (found != color_index_.end()) return found->second;
  }
  // The id is the list's length before the push. For example, the third distinct colour of a page
  // gets id 2.
  const ColorId id{colors_.size()};
  const std::vector<double>& stored = colors_.emplace_back(components.begin(), components.end());
  // The key views the stored copy, whose buffer stays put when the outer list grows.
  color_index_.emplace(ColorKey{stored.data(), stored.size()}, id);
  return id;
}

std::size_t PageArena::retained_bytes() const {
  // Each index bucket is counted as one pointer, and each stored colour as its vector's capacity.
  std::size_t colour_bytes = colors_.capacity() * sizeof(std::vector<double>) +
                             color_index_.bucket_count() * sizeof(void*);
  for (const std::vector<double>& c : colors_) colour_bytes += c.capacity() * sizeof(double);
  return bump_.reserved_bytes() + interner_.reserved_bytes() + colour_bytes;
}

}  // namespace veltrin
