// Hierarchical grouping of text boxes: the two closest remaining elements (boxes, or groups
// already formed) merge into a new group until one is left. Closeness is the area of the two
// elements' common box minus both areas; ties go to the smaller identifiers (boxes numbered in
// input order, groups after them in creation order). A pair whose common box strictly overlaps a
// third remaining element is put back once, behind every pair that was not.
#pragma once

#include <vector>

#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin {

// The boxes, in the given order, as elements of group_textboxes_exact_impl. The parameters are
// not read.
std::vector<LTTextGroup> group_textboxes_exact_owned(const LAParams& params,
                                                     std::vector<TextBoxType> boxes);

// The top-level groups: none for no element, else one. A lone box comes back wrapped in a group
// that is not vertical, whatever the box's direction.
//
// Candidate pairs come lazily from two bounding-volume trees (one over the initial boxes, one
// that also takes every new group), refined only when their lower bound reaches the front of the
// queue. The run stops at the last merge, and drops queue entries whose pairs would all name an
// element already merged; neither changes which pairs merge or in what order.
std::vector<LTTextGroup> group_textboxes_exact_impl(std::vector<TextGroupElement> elements);

}  // namespace veltrin
