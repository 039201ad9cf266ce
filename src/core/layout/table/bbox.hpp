// Axis-aligned boxes of table extraction, in the top-left frame: x grows to the right, `top`
// and `bottom` are distances measured downwards from the top of the page.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace veltrin::table {

struct BBox {
  double x0 = 0.0;
  double top = 0.0;
  double x1 = 0.0;
  double bottom = 0.0;

  double width() const { return x1 - x0; }
  double height() const { return bottom - top; }
  bool operator==(const BBox&) const = default;
};

// A box by the exact bit patterns of x0, top, x1 and bottom: -0.0 and 0.0 differ, a NaN matches
// only the same NaN. It tells edges apart by identity, not by value.
struct BBoxKey {
  std::array<std::uint64_t, 4> words{};

  static BBoxKey of(const BBox& box) {
    return {{std::bit_cast<std::uint64_t>(box.x0), std::bit_cast<std::uint64_t>(box.top),
             std::bit_cast<std::uint64_t>(box.x1), std::bit_cast<std::uint64_t>(box.bottom)}};
  }
  bool operator==(const BBoxKey&) const = default;
};

// The intersection of two boxes, or none when it is empty or degenerate. Boxes that share a
// side of positive length overlap in that side (a hairline edge inside a crop box survives),
// a shared corner alone does not, and a NaN in the result means none. Minimum and maximum
// ignore a NaN operand.
std::optional<BBox> bbox_overlap(const BBox& a, const BBox& b);

// True when the boxes share an area: touching along a side or at a corner is not enough.
bool bbox_overlap_strict(const BBox& a, const BBox& b);

}  // namespace veltrin::table

template <>
struct std::hash<veltrin::table::BBoxKey> {
  std::size_t operator()(const veltrin::table::BBoxKey& key) const noexcept {
    // FNV-1a over the four words: equal keys have equal words, so the hash agrees.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::uint64_t word : key.words) {
      h ^= word;
      h *= 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};
