// Hierarchical text-box grouping written the literal way, as the reference the library's run is
// checked against: the queue runs until it is empty, every frontier entry is refined down to its
// leaves, and nothing is dropped before it leaves the queue. Same trees, same queue order, so
// the same merges must come out, in the same order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/analysis/grouping_queue.hpp"
#include "core/layout/analysis/spatial/dynamic_tree.hpp"
#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/layout/analysis/spatial/spatial_node.hpp"
#include "core/layout/types.hpp"
#include "core/utils/plane.hpp"

namespace veltrin::testing {

// Keeps one slot per element in parallel vectors (elements, py_ids, bboxes, areas, done), so they
// must all grow together. Inputs take positions 0..n-1 with ids equal to their positions. Each
// merged group is appended at the next position with the next id, so with three inputs the first
// group sits at position 3 with id 3.
class LiteralGrouping {
 public:
  // Both trees are built from the same bbox_ids and the plane from the same boxes, so an element
  // index means the same thing in each structure. next_py_id starts at n, so group ids follow on
  // from the input ids.
  explicit LiteralGrouping(std::vector<TextGroupElement> input) {
    const std::size_t n = input.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Rect box = input[i].bbox();
      elements.emplace_back(std::move(input[i]));
      py_ids.push_back(i);
      bboxes.push_back(box);
      areas.push_back((box.x1 - box.x0) * (box.y1 - box.y0));
      bbox_ids.push_back({box, i});
      done.push_back(false);
    }
    next_py_id = n;
    // With no input, nothing is built and the queue stays empty, so run returns an empty list.
    if (n == 0) return;
    std::vector<PlaneElem> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back({bboxes[i], i});
    plane.extend(std::move(items));
    std::tie(initial_nodes, initial_root) = SpatialNode::build(bbox_ids);
    dynamic_tree = DynamicSpatialTree::build(bbox_ids);
    const NodeStats& root = initial_nodes[initial_root].stats;
    // A lone element has no second id, so no root entry is queued and run hands that element back
    // as a one-child group.
    if (root.second_min_py_id != kNoSecondId) {
      best_heap.push(FrontierEntry{calc_dist_lower_bound(root, root), root.min_py_id,
                                   root.second_min_py_id, initial_root, initial_root,
                                   PairMode::initial_ij(), TreeKind::Initial});
    }
  }

  // The queue holds two kinds of entry: frontier entries (node pairs) are refined into smaller
  // entries, and element pairs are merged. Entries that name an element already merged are left in
  // the queue and dropped only when they are popped.
  std::vector<LTTextGroup> run() {
    while (!best_heap.empty()) {
      BestEntry entry = best_heap.top();
      best_heap.pop();
      if (entry.is_frontier()) {
        expand_frontier_best(entry.frontier());
        continue;
      }
      GroupHeapEntry pair = entry.pair();
      if (done[pair.elem1_idx] || done[pair.elem2_idx]) continue;
      if (!pair.skip_isany) {
        const Rect query = bbox_union(bboxes[pair.elem1_idx], bboxes[pair.elem2_idx]);
        // The plane keeps every position ever added, including merged-away elements and the groups
        // built from them. The done filter and the two self-exclusions leave only other live
        // elements as blockers.
        const bool between = plane.any_with_indices(query, [&](const PlaneElem& item) {
          return !done[item.idx] && item.idx != pair.elem1_idx && item.idx != pair.elem2_idx;
        });
        // A blocked pair is queued again with skip_isany set, so the next time it pops it merges
        // without this check.
        if (between) {
          pair.skip_isany = true;
          best_heap.push(pair);
          continue;
        }
      }
      merge(pair);
    }
    // Live elements come out in position order: groups are moved out as they are, and any other
    // element is wrapped in a one-child group, with false where merge passes its vertical flag.
    std::vector<LTTextGroup> out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (done[i]) continue;
      if (auto* group = std::get_if<Owned<LTTextGroup>>(&*elements[i])) {
        out.push_back(std::move(**group));
      } else {
        std::vector<TextGroupElement> lone;
        lone.push_back(std::move(*elements[i]));
        out.emplace_back(std::move(lone), false);
      }
    }
    return out;
  }

  std::size_t merges = 0;

 private:
  // Marks both inputs done before anything else, so their stale queue entries and plane hits are
  // ignored from now on. position is read before the emplace_back, so it equals the new group's
  // index in every parallel vector.
  void merge(const GroupHeapEntry& pair) {
    const std::size_t e1 = pair.elem1_idx;
    const std::size_t e2 = pair.elem2_idx;
    done[e1] = true;
    done[e2] = true;
    // An emptied slot here would mean an element is being merged a second time.
    if (!elements[e1] || !elements[e2]) throw std::logic_error("missing element");
    std::vector<TextGroupElement> children;
    children.push_back(std::move(*elements[e1]));
    children.push_back(std::move(*elements[e2]));
    elements[e1].reset();
    elements[e2].reset();
    const bool vertical = children[0].is_vertical() || children[1].is_vertical();
    const std::size_t position = elements.size();
    const std::uint64_t id = next_py_id;
    const Rect box = bbox_union(bboxes[e1], bboxes[e2]);
    plane.add({box, position});
    elements.emplace_back(std::in_place, std::in_place_type<Owned<LTTextGroup>>,
                          LTTextGroup(std::move(children), vertical));
    bboxes.push_back(box);
    areas.push_back((box.x1 - box.x0) * (box.y1 - box.y0));
    py_ids.push_back(id);
    done.push_back(false);
    bbox_ids.push_back({box, id});
    // The new group is paired with the whole dynamic tree through a group-mode frontier entry.
    // That entry is refined later, so the group meets its neighbours in queue order like any other
    // pair.
    const std::size_t leaf = dynamic_tree.insert(position, box, id, bbox_ids);
    const SpatialNode& root = dynamic_tree.nodes[dynamic_tree.root];
    best_heap.push(FrontierEntry{
        calc_dist_lower_bound(dynamic_tree.nodes[leaf].stats, root.stats), id,
        root.stats.min_py_id, leaf, dynamic_tree.root, PairMode::group_other(id, position),
        TreeKind::Dynamic});
    ++next_py_id;
    ++merges;
  }

  // Puts the lower py_id first in both the id fields and the index fields. For example, p with id
  // 7 and q with id 2 gives ids (2, 7) and indices (q, p).
  void push_pair(std::size_t p, std::size_t q) {
    best_heap.push(GroupHeapEntry{false, dist_key_from_geom(bboxes[p], areas[p], bboxes[q], areas[q]),
                                  std::min(py_ids[p], py_ids[q]), std::max(py_ids[p], py_ids[q]),
                                  py_ids[p] < py_ids[q] ? p : q, py_ids[p] < py_ids[q] ? q : p});
  }

  void push_initial(std::size_t x, std::size_t y) {
    const NodeStats& sx = initial_nodes[x].stats;
    const NodeStats& sy = initial_nodes[y].stats;
    // Queued only when new_initial yields an entry.
    if (auto entry = FrontierEntry::new_initial(calc_dist_lower_bound(sx, sy), x, y, sx, sy)) {
      best_heap.push(*entry);
    }
  }

  void push_group(const PairMode& mode, std::size_t x, std::size_t y) {
    const NodeStats& sx = dynamic_tree.nodes[x].stats;
    const NodeStats& sy = dynamic_tree.nodes[y].stats;
    best_heap.push(FrontierEntry::new_group_other(calc_dist_lower_bound(sx, sy), mode.group_id,
                                                  mode.group_idx, x, y, sy));
  }

  // A pair of leaves turns into element pairs. Otherwise one side is split and its children are
  // queued against the other side. Initial-tree entries pair every element with every other
  // element. Group-mode entries pair one group element with the rest of the dynamic tree.
  void expand_frontier_best(const FrontierEntry& entry) {
    const std::vector<SpatialNode>& nodes =
        entry.tree == TreeKind::Initial ? initial_nodes : dynamic_tree.nodes;
    const SpatialNode a = nodes[entry.node_a];
    const SpatialNode b = nodes[entry.node_b];
    const bool group = entry.mode.is_group_other();
    if (a.is_leaf() && b.is_leaf()) {
      // A leaf paired with itself yields each unordered pair once (i < j).
      if (!group && entry.node_a == entry.node_b) {
        const auto& list = a.element_indices;
        for (std::size_t i = 0; i < list.size(); ++i) {
          for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (!done[list[i]] && !done[list[j]]) push_pair(list[i], list[j]);
          }
        }
      } else if (!group) {
        for (std::size_t p : a.element_indices) {
          for (std::size_t q : b.element_indices) {
            if (!done[p] && !done[q]) push_pair(p, q);
          }
        }
      } else {
        const std::size_t g = entry.mode.group_idx;
        // node_a only locates the group element. When it no longer holds g, or g is already
        // merged, the entry yields nothing.
        if (!dynamic_tree.contains_elem(entry.node_a, g) || done[g]) return;
        for (std::size_t q : b.element_indices) {
          if (q == g || done[q]) continue;
          // Unlike push_pair, these ids are not sorted: the group's id always comes first.
          best_heap.push(GroupHeapEntry{false,
                                        dist_key_from_geom(bboxes[g], areas[g], bboxes[q], areas[q]),
                                        entry.mode.group_id, py_ids[q], g, q});
        }
      }
      return;
    }
    // The side with the larger count is split, with ties going to a. a is split only when it is
    // not a leaf.
    const bool split_a = !a.is_leaf() && a.count >= b.count;
    const SpatialNode& s = split_a ? a : b;
    const std::size_t l = *s.left_child;
    const std::size_t r = *s.right_child;
    // Pairing a node with itself is covered by left-left, right-right and left-right, so no pair
    // is queued twice.
    if (!group && entry.node_a == entry.node_b) {
      push_initial(l, l);
      push_initial(r, r);
      push_initial(l, r);
    } else if (!group) {
      const std::size_t o = split_a ? entry.node_b : entry.node_a;
      push_initial(l, o);
      push_initial(r, o);
    } else if (split_a) {
      push_group(entry.mode, dynamic_tree.contains_elem(l, entry.mode.group_idx) ? l : r,
                 entry.node_b);
    } else {
      push_group(entry.mode, entry.node_a, l);
      push_group(entry.mode, entry.node_a, r);
    }
  }

  // A slot is emptied once its element has moved into a group.
  std::vector<std::optional<TextGroupElement>> elements;
  std::vector<std::uint64_t> py_ids;
  std::vector<Rect> bboxes;
  std::vector<double> areas;
  std::vector<bool> done;
  std::vector<BBoxId> bbox_ids;
  std::uint64_t next_py_id = 0;
  Plane<PlaneElem> plane;
  std::vector<SpatialNode> initial_nodes;
  std::size_t initial_root = 0;
  DynamicSpatialTree dynamic_tree;
  BestHeap best_heap;
};

inline std::vector<LTTextGroup> literal_group_textboxes(std::vector<TextGroupElement> elements) {
  return LiteralGrouping(std::move(elements)).run();
}

}  // namespace veltrin::testing
