// Hierarchical grouping of text boxes: the two closest remaining elements (boxes, or groups
// already formed) merge into a new group until one is left. Closeness is the area of the two
// elements' common box minus both areas; ties go to the smaller identifiers (boxes numbered in
// input order, groups after them in creation order). A pair whose common box strictly overlaps a
// third remaining element is put back once, behind every pair that was not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/layout/params.hpp"
#include "core/layout/types.hpp"
#include "core/limits.hpp"

namespace veltrin {

// The boxes, in the given order, as elements of group_textboxes_exact_impl. The parameters are
// not read.
std::vector<LTTextGroup> group_textboxes_exact_owned(const LAParams& params,
                                                     std::vector<TextBoxType> boxes);

// Bounds on one run's work. The pairs a run examines can grow with the square of the boxes (a
// dense page of tens of thousands of words, each a box), and a chain of groups makes every new
// group walk a tree as deep as the chain. A run that has queued `max_queued` entries or taken
// `max_steps` entries from its queue stops pairing; the elements left are then merged in
// position order, each into the group of those before it.
struct GroupingBudget {
  std::size_t max_queued = limits::kMaxGroupingQueueEntries;
  std::size_t max_steps = limits::kMaxGroupingSteps;
};

// The hierarchy that grouping makes, by element number: elements 0 ... leaves - 1 are the boxes
// it was given, element leaves + i is groups[i]. A group is made after its children, and its
// children stand in merge order (before any reading order is applied).
struct GroupNode {
  std::array<std::uint32_t, 2> children{};
  std::uint8_t count = 0;  // 2, or 1 for a lone box wrapped in a group
  bool vertical = false;
  // The union of the children's boxes in merge order, from the empty box: what an LTTextGroup
  // made of them holds.
  LTComponent component = LTComponent::empty_box();
  bool operator==(const GroupNode&) const = default;
};

struct GroupForest {
  std::size_t leaves = 0;
  std::vector<GroupNode> groups;
  std::vector<std::uint32_t> roots;  // the top-level groups, in order

  bool is_group(std::uint32_t element) const { return element >= leaves; }
  GroupNode& group(std::uint32_t element) { return groups[element - leaves]; }
  const GroupNode& group(std::uint32_t element) const { return groups[element - leaves]; }
  bool operator==(const GroupForest&) const = default;
};

// The grouping of boxes given by their boxes and orientations (non-zero: vertical), as a forest;
// the same merges as group_textboxes_exact_impl, which builds its groups from this.
GroupForest group_textboxes_forest(std::span<const LTComponent> boxes,
                                   std::span<const std::uint8_t> vertical,
                                   const GroupingBudget& budget = {});

// The groups of a forest, tree after tree; leaf(box) gives each box's element (once per box).
// Each group holds its children in the forest's order and the box the forest recorded for it.
std::vector<LTTextGroup> groups_from_forest(
    const GroupForest& forest, const std::function<TextGroupElement(std::uint32_t)>& leaf);

// The top-level groups: none for no element, else one. A lone box comes back wrapped in a group
// that is not vertical, whatever the box's direction.
//
// Candidate pairs come lazily from two bounding-volume trees (one over the initial boxes, one
// that also takes every new group), refined only when their lower bound reaches the front of the
// queue. The run stops at the last merge, and drops queue entries whose pairs would all name an
// element already merged; neither changes which pairs merge or in what order.
std::vector<LTTextGroup> group_textboxes_exact_impl(std::vector<TextGroupElement> elements);
std::vector<LTTextGroup> group_textboxes_exact_impl(std::vector<TextGroupElement> elements,
                                                    const GroupingBudget& budget);

}  // namespace veltrin
