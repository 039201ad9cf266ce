// A string interner: equal strings share one key, keys are issued 1, 2, 3, ... in order of
// first appearance, and a key's text stays at one address until `clear`. The texts live in a
// bump region, so clearing keeps one block for the next round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/arena/bump.hpp"

namespace veltrin {

class StringInterner {
 public:
  StringInterner() = default;
  StringInterner(const StringInterner&) = delete;
  StringInterner& operator=(const StringInterner&) = delete;

  // The key of `text`; nullopt only once every 32-bit key has been issued.
  std::optional<std::uint32_t> get_or_intern(std::string_view text);
  // The text of a key issued since the last clear; any other key stops the process rather than
  // read outside the table.
  std::string_view resolve(std::uint32_t key) const;
  std::size_t size() const { return strings_.size(); }

  // Forgets every key; the next key issued is 1 again.
  void clear();
  std::size_t reserved_bytes() const;

 private:
  BumpRegion storage_;
  std::vector<std::string_view> strings_;  // key - 1 -> text in storage_
  std::unordered_map<std::string_view, std::uint32_t> index_;
};

}  // namespace veltrin
