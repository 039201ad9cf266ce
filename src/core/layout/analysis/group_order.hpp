// Reading order inside a group tree, and the numbering of its text boxes.
//
// A horizontal group puts its children left to right and top to bottom, a vertical one top to
// bottom and right to left; boxes_flow (bf, -1 ... +1, 0.5 when absent) weighs the two. The key
// of a child with box (x0, y0, x1, y1), small keys first:
//   horizontal: (1 - bf) * x0 - (1 + bf) * (y0 + y1)
//   vertical:   -(1 + bf) * (x0 + x1) - (1 - bf) * y1
// each evaluated as one product rounded on its own and one fused multiply-add, so the order of
// near-equal children is fixed to the last bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/layout/analysis/textbox_grouping.hpp"
#include "core/layout/types.hpp"

namespace veltrin {

double lrtb_key(const LTComponent& box, double boxes_flow);
double tbrl_key(const LTComponent& box, double boxes_flow);

// The box counter of one page: the number the next box receives.
struct IndexAssigner {
  std::int32_t index = 0;

  // Numbers the text boxes of the tree depth first in child order.
  void run(LTTextGroup& group);
};

// The same order on a grouping forest: each group's children are put in reading order in place,
// a child's box being its box's (leaves, from `boxes`) or its group's component.
void order_forest(GroupForest& forest, std::span<const LTComponent> boxes, double boxes_flow);

// Calls visit(box) for every box of the forest, depth first in child order, tree after tree:
// the order of the boxes' numbers.
template <typename Visit>
void for_each_forest_box(const GroupForest& forest, Visit&& visit) {
  std::vector<std::uint32_t> pending;
  for (const std::uint32_t root : forest.roots) {
    pending.push_back(root);
    while (!pending.empty()) {
      const std::uint32_t element = pending.back();
      pending.pop_back();
      if (!forest.is_group(element)) {
        visit(element);
        continue;
      }
      const GroupNode& node = forest.group(element);
      for (std::size_t i = node.count; i-- > 0;) pending.push_back(node.children[i]);
    }
  }
}

}  // namespace veltrin
