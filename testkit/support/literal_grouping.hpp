// The line-to-box grouping written the slow, obvious way, as the reference the fast grouping is
// checked against: every line's box is compared with every line's box, and a slot's members are
// copied into the new slot at every turn, then repeated positions are removed.
//
// One step beyond the plain algorithm: after its candidates, a line takes back the slot an
// earlier turn put it in if that slot is still whole. That only happens for a line that is not
// its own neighbour (infinite extents make its differences NaN); without it such a line would
// stand in two boxes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/layout/analysis/box_grouping.hpp"
#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/overlap_index.hpp"

namespace veltrin::testing {

// Every position whose box strictly overlaps the query, by scanning them all.
inline std::vector<std::size_t> scan_overlaps(std::span<const Rect> boxes, const Rect& query) {
  std::vector<std::size_t> out;
  for (std::size_t j = 0; j < boxes.size(); ++j) {
    if (strictly_overlaps(boxes[j], query)) out.push_back(j);
  }
  return out;
}

inline std::vector<ArenaTextBox> literal_group_textlines(double line_margin,
                                                         const LayoutArena& arena,
                                                         std::span<const LineId> lines) {
  const std::size_t n = lines.size();
  std::vector<Rect> boxes;
  for (LineId id : lines) boxes.push_back(arena.line_bbox(id).bbox());
  std::vector<std::optional<std::size_t>> assigned(n);
  std::vector<std::optional<std::vector<std::size_t>>> slots(n);

  auto take = [&](std::size_t slot, std::vector<std::size_t>& members) {
    if (!slots[slot]) return;
    members.insert(members.end(), slots[slot]->begin(), slots[slot]->end());
    slots[slot].reset();
  };
  for (std::size_t m = 0; m < n; ++m) {
    const NeighbourQuery nq = neighbour_query(arena, lines[m], line_margin);
    std::vector<std::size_t> members{m};
    for (std::size_t j : scan_overlaps(boxes, nq.query)) {
      if (!arena_lines_aligned(arena, lines[m], lines[j], nq.tolerance)) continue;
      members.push_back(j);
      if (assigned[j]) take(*assigned[j], members);
    }
    if (assigned[m]) take(*assigned[m], members);  // the step beyond the plain algorithm
    std::vector<std::size_t> unique;
    std::unordered_set<std::size_t> seen;
    for (std::size_t p : members) {
      if (seen.insert(p).second) unique.push_back(p);
    }
    for (std::size_t p : unique) assigned[p] = m;
    slots[m] = std::move(unique);
  }

  std::vector<ArenaTextBox> out;
  std::vector<bool> done(n, false);
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t s = *assigned[p];
    if (done[s] || !slots[s]) continue;
    done[s] = true;
    ArenaTextBox box;
    box.vertical = arena.line_is_vertical(lines[slots[s]->front()]);
    for (std::size_t q : *slots[s]) box.lines.push_back(lines[q]);
    out.push_back(std::move(box));
  }
  return out;
}

}  // namespace veltrin::testing
