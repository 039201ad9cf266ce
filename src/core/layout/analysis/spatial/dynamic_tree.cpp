/*
 * Builds a bounding-volume tree over the element table and grows it one element at a time. build
 * runs the shared subtree builder with parent links, then fills elem_leaf from the leaves' lists.
 * insert descends by least area growth, appends to the chosen leaf, splits that leaf at the median
 * of a centre sort once it holds more than kSpatialLeafCapacity, then recomputes stats and counts
 * up the parent chain. elem_leaf and parents together let contains_elem walk from an element's
 * leaf towards the root.
 */
#include "core/layout/analysis/spatial/dynamic_tree.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/utils/fatal.hpp"

namespace veltrin {

DynamicSpatialTree DynamicSpatialTree::build(std::span<const BBoxId> elements) {
  DynamicSpatialTree tree;
  std::vector<std::size_t> indices(elements.size());
  std::iota(indices.begin(), indices.end(), std::size_t{0});
  tree.root = build_range(elements, std::move(indices), tree.nodes, tree.parents, std::nullopt);
  tree.elem_leaf.assign(elements.size(), 0);
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    for (std::size_t e : tree.nodes[i].element_indices) {
      // The builder gives a list only to nodes of at most kSpatialLeafCapacity elements, so only
      // leaves set entries here.
      if (e < elements.size()) tree.elem_leaf[e] = i;
    }
  }
  return tree;
}

std::size_t DynamicSpatialTree::build_range(std::span<const BBoxId> elements,
                                            std::vector<std::size_t> indices,
                                            std::vector<SpatialNode>& nodes,
                                            std::vector<std::optional<std::size_t>>& parents,
                                            std::optional<std::size_t> parent) {
  return spatial_detail::build_subtree(elements, std::move(indices), nodes, &parents, parent);
}

std::size_t DynamicSpatialTree::choose_leaf(const Rect& bbox) const {
  std::size_t node = root;
  while (!nodes[node].is_leaf()) {
    const std::size_t left = *nodes[node].left_child;
    const std::size_t right = *nodes[node].right_child;
    const double grow_left = bbox_expand_area(nodes[left].stats.bbox, bbox);
    const double grow_right = bbox_expand_area(nodes[right].stats.bbox, bbox);
    node = grow_right >= grow_left ? left : right;
  }
  return node;
}

std::size_t DynamicSpatialTree::insert(std::size_t elem_idx, const Rect& bbox,
                                       std::uint64_t py_id, std::span<const BBoxId> elements) {
  const NodeStats own = NodeStats::from_bbox_and_id(bbox, py_id);
  // An empty tree takes the first element as a lone leaf that becomes the root at index 0, with no
  // parent.
  if (nodes.empty()) {
    SpatialNode leaf;
    leaf.stats = own;
    leaf.count = 1;
    leaf.element_indices = {elem_idx};
    nodes.push_back(std::move(leaf));
    parents.push_back(std::nullopt);
    root = 0;
    record_leaf(elem_idx, 0);
    return 0;
  }
  std::size_t leaf = choose_leaf(bbox);
  SpatialNode& chosen = nodes[leaf];
  chosen.element_indices.push_back(elem_idx);
  chosen.count = chosen.element_indices.size();
  chosen.stats = NodeStats::merge(chosen.stats, own);
  // With a capacity of 8, a ninth element splits the leaf into halves of 4 and 5 (mid = 9 / 2 =
  // 4), and the old leaf keeps its index as the new internal node.
  if (chosen.count > kSpatialLeafCapacity) leaf = split_leaf(leaf, elem_idx, elements);
  // After a split this repeats what split_leaf recorded; without one it is the only record,
  // appending for a new position.
  record_leaf(elem_idx, leaf);
  update_ancestors(leaf);
  return leaf;
}

std::size_t DynamicSpatialTree::split_leaf(std::size_t leaf, std::size_t elem_idx,
                                           std::span<const BBoxId> elements) {
  // Taking the list leaves the split node without one, as internal nodes have none.
  std::vector<std::size_t> list = std::exchange(nodes[leaf].element_indices, {});
  // The leaf's stats already include the new element, so the sort axis follows the widened box.
  sort_by_centre(list, elements, nodes[leaf].stats.bbox);
  const std::size_t mid = list.size() / 2;
  const std::span<const std::size_t> halves[2] = {std::span(list).first(mid),
                                                   std::span(list).subspan(mid)};
  std::size_t made[2];
  for (int side = 0; side < 2; ++side) {
    SpatialNode child;
    child.stats = stats_of(elements, halves[side]);
    child.count = halves[side].size();
    child.element_indices.assign(halves[side].begin(), halves[side].end());
    made[side] = nodes.size();
    nodes.push_back(std::move(child));
    parents.push_back(leaf);
  }
  SpatialNode& split = nodes[leaf];
  split.left_child = made[0];
  split.right_child = made[1];
  split.stats = NodeStats::merge(nodes[made[0]].stats, nodes[made[1]].stats);
  split.count = nodes[made[0]].count + nodes[made[1]].count;
  for (int side = 0; side < 2; ++side) {
    for (std::size_t e : halves[side]) record_leaf(e, made[side]);
  }
  // The sort may put the new element in either half, so its side is looked up to return the right
  // leaf.
  const bool in_left = std::find(halves[0].begin(), halves[0].end(), elem_idx) != halves[0].end();
  return in_left ? made[0] : made[1];
}

void DynamicSpatialTree::update_ancestors(std::size_t leaf) {
  // Only nodes on this path gained an element, so recomputing each from its two children up to the
  // root keeps every node's stats and count current.
  for (std::optional<std::size_t> at = parents[leaf]; at; at = parents[*at]) {
    SpatialNode& node = nodes[*at];
    const SpatialNode& left = nodes[*node.left_child];
    const SpatialNode& right = nodes[*node.right_child];
    node.stats = NodeStats::merge(left.stats, right.stats);
    node.count = left.count + right.count;
  }
}

void DynamicSpatialTree::record_leaf(std::size_t elem_idx, std::size_t leaf) {
  // Positions must arrive in table order: the next one appends, an earlier one is overwritten, and
  // a gap ends the run.
  if (elem_idx == elem_leaf.size()) {
    elem_leaf.push_back(leaf);
  } else if (elem_idx > elem_leaf.size()) {
    fatal_error("dynamic tree: element inserted out of order");
  } else {
    elem_leaf[elem_idx] = leaf;
  }
}

bool DynamicSpatialTree::contains_elem(std::size_t node, std::size_t elem_idx) const {
  if (elem_idx >= elem_leaf.size()) return false;
  // The element lies below `node` exactly when `node` is on the parent chain from its leaf.
  for (std::optional<std::size_t> at = elem_leaf[elem_idx]; at; at = parents[*at]) {
    if (*at == node) return true;
  }
  return false;
}

}  // namespace veltrin
