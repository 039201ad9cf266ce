// What the spatial trees of text-box grouping know about a set of elements, and the lower bound
// on the distance of any two elements taken from two such sets.
//
// Elements are named by their position in one growing table of (box, id) pairs. Minimum and
// maximum ignore a NaN operand (std::fmin / std::fmax); comparisons with NaN are false.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "core/utils/geometry.hpp"

namespace veltrin {

// A signed integer whose order is the total order of doubles:
// -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN, NaNs ordered by their bits.
constexpr std::int64_t f64_total_key(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  // For a negative number this flips every bit but the sign.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// One entry of the element table: an element's box and its identifier.
struct BBoxId {
  Rect bbox;
  std::uint64_t py_id = 0;
  bool operator==(const BBoxId&) const = default;
};

inline constexpr std::uint64_t kNoSecondId = std::numeric_limits<std::uint64_t>::max();

// (x1 - x0) * (y1 - y0).
double bbox_area(const Rect& b);
// NaN-ignoring minimum of x0 and y0, maximum of x1 and y1.
Rect bbox_union(const Rect& a, const Rect& b);
// How much the area of `current` grows when it is widened to cover `add`.
double bbox_expand_area(const Rect& current, const Rect& add);

struct NodeStats {
  Rect bbox;             // union of the elements' boxes
  double min_w = 0.0;    // smallest element width
  double min_h = 0.0;    // smallest element height
  double max_area = 0.0; // largest element area
  std::uint64_t min_py_id = 0;
  std::uint64_t second_min_py_id = kNoSecondId;  // kNoSecondId: the node holds one element

  static NodeStats from_bbox_and_id(const Rect& bbox, std::uint64_t id);
  static NodeStats merge(const NodeStats& a, const NodeStats& b);
  bool operator==(const NodeStats&) const = default;
};

// The stats of the listed elements: the first one's, merged in list order with each further one.
// The list must not be empty.
NodeStats stats_of(std::span<const BBoxId> elements, std::span<const std::size_t> positions);

// A lower bound, as an f64_total_key, on the distance (area of the common box minus both areas)
// of any two distinct elements taken one below each node; `a` and `b` may be the same node.
std::int64_t calc_dist_lower_bound(const NodeStats& a, const NodeStats& b);

// Stable sort of element positions by the centre of their boxes in total-key order: on x when
// `divided` is at least as wide as high, otherwise (a NaN extent included) on y.
void sort_by_centre(std::span<std::size_t> positions, std::span<const BBoxId> elements,
                    const Rect& divided);

}  // namespace veltrin
