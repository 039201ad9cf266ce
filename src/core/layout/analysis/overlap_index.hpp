// A static index over a list of boxes that answers one question: which boxes strictly overlap a
// query box (open intervals on both axes, so touching is not enough). Answers are positions
// into the list, in ascending order, exactly as a scan of the whole list would give them.
//
// Built once as a packed R-tree: every level in sort-tile-recursive order, cut into nodes of 16
// entries, the last node of a level filled up with boxes that overlap nothing. A box with a NaN
// coordinate never strictly overlaps anything and is left out; infinite coordinates are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/utils/geometry.hpp"

namespace veltrin {

// Every comparison with a NaN is false, so a NaN on either side means no overlap.
inline bool strictly_overlaps(const Rect& box, const Rect& query) {
  return box.x0 < query.x1 && query.x0 < box.x1 && box.y0 < query.y1 && query.y0 < box.y1;
}

class StrictOverlapIndex {
 public:
  explicit StrictOverlapIndex(std::span<const Rect> boxes);

  // Replaces `out` with the positions of the boxes that strictly overlap `query`, ascending.
  // Not const: the search keeps its stack between calls.
  void query(const Rect& query, std::vector<std::size_t>& out);

 private:
  static constexpr std::size_t kNodeSize = 16;

  // Entries level by level: the item boxes first, the root last, their coordinates in four
  // arrays so that one node's entries are tested together. An item entry refers to its
  // position in the caller's list, a parent entry to its first child entry.
  std::vector<double> x0_, y0_, x1_, y1_;
  std::vector<std::size_t> refs_;
  std::vector<std::size_t> level_ends_;
  std::vector<std::pair<std::size_t, std::size_t>> stack_;  // (entry, level)

  void push_entry(const Rect& box, std::size_t ref);
  // Bit k set when entry first + k of a node strictly overlaps the query.
  std::uint32_t node_hits(std::size_t first, const Rect& query) const;
};

}  // namespace veltrin
