// The static bounding-volume tree of text-box grouping: a binary tree over the initial boxes,
// built once by median splits of a centre sort and only read afterwards.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/layout/analysis/spatial/node_stats.hpp"

namespace veltrin {

// Most elements a leaf holds; a set of more is divided.
inline constexpr std::size_t kSpatialLeafCapacity = 8;

// A node of a tree kept in one list and addressed by index. A leaf lists its element positions;
// an internal node has both children and no list, and always counts more elements than any leaf.
struct SpatialNode {
  NodeStats stats;
  std::size_t count = 0;
  std::vector<std::size_t> element_indices;
  std::optional<std::size_t> left_child;
  std::optional<std::size_t> right_child;

  bool is_leaf() const { return !left_child.has_value(); }
  std::size_t element_count() const { return count; }

  // The tree over positions 0 ... n-1 of the table (n >= 1): the node list (in pre-order, so the
  // root is node 0) and the root's index.
  static std::pair<std::vector<SpatialNode>, std::size_t> build(std::span<const BBoxId> elements);
  // Appends the subtree over the listed positions (not empty) and returns its root's index.
  static std::size_t build_range(std::span<const BBoxId> elements,
                                 std::vector<std::size_t> indices,
                                 std::vector<SpatialNode>& nodes);

  bool operator==(const SpatialNode&) const = default;
};

namespace spatial_detail {

// The one builder behind both trees. With `parents`, it also records each new node's parent
// (`parent` for the subtree's root) and gives every new internal node the merge of its
// children's stats; without, internal nodes keep the stats of their whole list. Iterative: the
// depth of a tree never costs stack.
std::size_t build_subtree(std::span<const BBoxId> elements, std::vector<std::size_t> indices,
                          std::vector<SpatialNode>& nodes,
                          std::vector<std::optional<std::size_t>>* parents,
                          std::optional<std::size_t> parent);

}  // namespace spatial_detail
}  // namespace veltrin
