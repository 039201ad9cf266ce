// A static packed R-tree: built once from a list of boxes, sorted along a Hilbert curve, stored
// in flat arrays. Entries are laid out level by level: the item boxes first, then each level of
// parent boxes, the root last. An item entry holds the item's id; a parent entry holds the
// position of its first child, and a node is the run of up to kNodeSize entries that starts
// there and stops at the end of its level.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/utils/geometry.hpp"

namespace veltrin {

class PackedRTree {
 public:
  static constexpr std::size_t kNodeSize = 16;

  PackedRTree() = default;
  // Ids are the positions in `boxes`.
  explicit PackedRTree(std::span<const Rect> boxes);

  std::size_t item_count() const { return item_count_; }
  bool empty() const { return item_count_ == 0; }
  // The most positions a search ever holds on its stack; reserve this much and no search
  // allocates.
  std::size_t max_stack_depth() const { return kNodeSize * level_bounds_.size(); }

  // The inclusive test of the tree: touching counts. NaN coordinates never exclude.
  static bool meets(const Rect& query, const Rect& box) {
    return !(query.x1 < box.x0 || query.y1 < box.y0 || query.x0 > box.x1 || query.y0 > box.y1);
  }

  // Calls visit(id) for every item whose box meets `query`, in the tree's order, until visit
  // returns true; returns whether it did. `stack` is scratch space, cleared first.
  template <typename Visit>
  bool search(const Rect& query, std::vector<std::size_t>& stack, Visit&& visit) const {
    stack.clear();
    if (item_count_ == 0) return false;
    std::size_t node = boxes_.size() - 1;
    while (true) {
      // The first level end above `node` bounds its run of entries.
      const std::size_t level_end =
          *std::upper_bound(level_bounds_.begin(), level_bounds_.end(), node);
      const std::size_t end = std::min(node + kNodeSize, level_end);
      const bool is_leaf = node < item_count_;
      for (std::size_t pos = node; pos < end; ++pos) {
        if (!meets(query, boxes_[pos])) continue;
        if (is_leaf) {
          if (visit(indices_[pos])) return true;
        } else {
          stack.push_back(indices_[pos]);
        }
      }
      if (stack.empty()) return false;
      node = stack.back();
      stack.pop_back();
    }
  }

 private:
  std::size_t item_count_ = 0;
  std::vector<Rect> boxes_;
  std::vector<std::size_t> indices_;
  std::vector<std::size_t> level_bounds_;  // end position of each level, the root's last
};

}  // namespace veltrin
