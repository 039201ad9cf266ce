#include "core/layout/analysis/spatial/spatial_node.hpp"

#include <numeric>

namespace veltrin {
namespace spatial_detail {

std::size_t build_subtree(std::span<const BBoxId> elements, std::vector<std::size_t> indices,
                          std::vector<SpatialNode>& nodes,
                          std::vector<std::optional<std::size_t>>* parents,
                          std::optional<std::size_t> parent) {
  // A range of `indices` still to become a subtree, and where its root hangs.
  struct Task {
    std::size_t begin;
    std::size_t end;
    std::optional<std::size_t> parent;
    bool is_root;
    bool is_right;
  };
  const std::size_t first_new = nodes.size();
  // Left is taken before right, and every node is appended before its subtree, so the nodes
  // come in pre-order, as a recursive build would number them.
  std::vector<Task> work{{0, indices.size(), parent, true, false}};
  while (!work.empty()) {
    const Task task = work.back();
    work.pop_back();
    const std::span<std::size_t> range(indices.data() + task.begin, task.end - task.begin);
    SpatialNode node;
    node.stats = stats_of(elements, range);
    node.count = range.size();
    if (range.size() <= kSpatialLeafCapacity) node.element_indices.assign(range.begin(), range.end());
    const std::size_t index = nodes.size();
    nodes.push_back(std::move(node));
    if (parents != nullptr) parents->push_back(task.parent);
    if (!task.is_root) {
      (task.is_right ? nodes[*task.parent].right_child : nodes[*task.parent].left_child) = index;
    }
    if (range.size() <= kSpatialLeafCapacity) continue;
    sort_by_centre(range, elements, nodes[index].stats.bbox);
    const std::size_t mid = task.begin + range.size() / 2;
    work.push_back({mid, task.end, index, false, true});
    work.push_back({task.begin, mid, index, false, false});
  }
  if (parents != nullptr) {
    // Children stand after their parent, so going backwards finishes children first.
    for (std::size_t i = nodes.size(); i-- > first_new;) {
      SpatialNode& node = nodes[i];
      if (node.is_leaf()) continue;
      node.stats = NodeStats::merge(nodes[*node.left_child].stats, nodes[*node.right_child].stats);
    }
  }
  return first_new;
}

}  // namespace spatial_detail

std::pair<std::vector<SpatialNode>, std::size_t> SpatialNode::build(
    std::span<const BBoxId> elements) {
  std::vector<std::size_t> indices(elements.size());
  std::iota(indices.begin(), indices.end(), std::size_t{0});
  std::vector<SpatialNode> nodes;
  const std::size_t root = build_range(elements, std::move(indices), nodes);
  return {std::move(nodes), root};
}

std::size_t SpatialNode::build_range(std::span<const BBoxId> elements,
                                     std::vector<std::size_t> indices,
                                     std::vector<SpatialNode>& nodes) {
  return spatial_detail::build_subtree(elements, std::move(indices), nodes, nullptr, std::nullopt);
}

}  // namespace veltrin
