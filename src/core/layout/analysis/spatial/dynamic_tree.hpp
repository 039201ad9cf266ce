// The dynamic bounding-volume tree of text-box grouping: built over the initial boxes like the
// static tree, then grown by one insertion for every group formed. Nothing is ever removed, so
// node stats also cover elements merged away since. Node indices stay valid for the whole run; a
// leaf that splits keeps its index and becomes internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/layout/analysis/spatial/spatial_node.hpp"

namespace veltrin {

struct DynamicSpatialTree {
  std::vector<SpatialNode> nodes;
  std::vector<std::optional<std::size_t>> parents;  // absent for the root
  std::size_t root = 0;
  std::vector<std::size_t> elem_leaf;  // by element position: the leaf holding it

  // The tree over positions 0 ... n-1 of the table (n >= 1).
  static DynamicSpatialTree build(std::span<const BBoxId> elements);
  static std::size_t build_range(std::span<const BBoxId> elements,
                                 std::vector<std::size_t> indices,
                                 std::vector<SpatialNode>& nodes,
                                 std::vector<std::optional<std::size_t>>& parents,
                                 std::optional<std::size_t> parent);

  // Adds the table's last element (elem_idx == elem_leaf.size(), already in `elements`) to the
  // leaf whose box grows least, splitting a leaf that overflows; returns the leaf holding it.
  std::size_t insert(std::size_t elem_idx, const Rect& bbox, std::uint64_t py_id,
                     std::span<const BBoxId> elements);
  // The leaf an insertion of `bbox` descends to: at each node, the child whose box grows least;
  // equal growth goes left, a NaN growth right.
  std::size_t choose_leaf(const Rect& bbox) const;
  // Whether the leaf holding the element is `node` or lies below it.
  bool contains_elem(std::size_t node, std::size_t elem_idx) const;

  bool operator==(const DynamicSpatialTree&) const = default;

 private:
  std::size_t split_leaf(std::size_t leaf, std::size_t elem_idx,
                         std::span<const BBoxId> elements);
  void update_ancestors(std::size_t leaf);
  void record_leaf(std::size_t elem_idx, std::size_t leaf);
};

}  // namespace veltrin
