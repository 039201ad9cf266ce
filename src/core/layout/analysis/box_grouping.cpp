#include "core/layout/analysis/box_grouping.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/layout/analysis/overlap_index.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The boxes in the making. Slot m is opened at line m's turn. A position belongs to one slot at
// a time and sits in that slot's intrusive doubly linked list, so taking a whole slot into
// another is a splice, and moving one position is an unlink and an append.
//
// Which slot a position belongs to is kept as the slot it was last appended to, resolved
// through a union-find over slots: a slot taken into slot m is linked to m, so its members need
// not be visited. Only root slots hold members.
class Slots {
 public:
  explicit Slots(std::size_t n)
      : next_(n, kNone), prev_(n, kNone), owner_(n, kNone), head_(n, kNone), tail_(n, kNone),
        parent_(n, kNone) {}

  // The slot that holds `pos`, or kNone before `pos` was gathered by any turn.
  std::size_t slot_of(std::size_t pos) {
    return owner_[pos] == kNone ? kNone : root(owner_[pos]);
  }
  bool holds_members(std::size_t slot) const { return parent_[slot] == slot; }

  void open(std::size_t slot) { parent_[slot] = slot; }

  void unlink(std::size_t slot, std::size_t pos) {
    if (prev_[pos] != kNone) {
      next_[prev_[pos]] = next_[pos];
    } else {
      head_[slot] = next_[pos];
    }
    if (next_[pos] != kNone) {
      prev_[next_[pos]] = prev_[pos];
    } else {
      tail_[slot] = prev_[pos];
    }
    prev_[pos] = next_[pos] = kNone;
  }

  void append(std::size_t slot, std::size_t pos) {
    prev_[pos] = tail_[slot];
    next_[pos] = kNone;
    if (tail_[slot] != kNone) {
      next_[tail_[slot]] = pos;
    } else {
      head_[slot] = pos;
    }
    tail_[slot] = pos;
    owner_[pos] = slot;
  }

  // Appends every member of `from` to `into`, in order; `from` holds nothing afterwards.
  void take(std::size_t into, std::size_t from) {
    if (head_[from] != kNone) {
      if (tail_[into] != kNone) {
        next_[tail_[into]] = head_[from];
        prev_[head_[from]] = tail_[into];
      } else {
        head_[into] = head_[from];
      }
      tail_[into] = tail_[from];
    }
    head_[from] = tail_[from] = kNone;
    parent_[from] = into;
  }

  std::size_t first(std::size_t slot) const { return head_[slot]; }
  std::size_t after(std::size_t pos) const { return next_[pos]; }

 private:
  std::size_t root(std::size_t slot) {
    while (parent_[slot] != slot) {
      parent_[slot] = parent_[parent_[slot]];
      slot = parent_[slot];
    }
    return slot;
  }

  std::vector<std::size_t> next_, prev_, owner_;  // per position
  std::vector<std::size_t> head_, tail_, parent_;  // per slot
};

}  // namespace

NeighbourQuery neighbour_query(const LayoutArena& arena, LineId line, double line_margin) {
  const LTComponent& b = arena.line_bbox(line);
  if (arena.line_is_vertical(line)) {
    const double d = line_margin * b.width();
    return {d, {b.x0 - d, b.y0, b.x1 + d, b.y1}};
  }
  const double d = line_margin * b.height();
  return {d, {b.x0, b.y0 - d, b.x1, b.y1 + d}};
}

bool arena_lines_aligned(const LayoutArena& arena, LineId line, LineId candidate,
                         double tolerance) {
  const bool vertical = arena.line_is_vertical(line);
  if (vertical != arena.line_is_vertical(candidate)) return false;
  const LTComponent& l = arena.line_bbox(line);
  const LTComponent& c = arena.line_bbox(candidate);
  const double t = tolerance;
  if (vertical) {
    return std::fabs(c.width() - l.width()) <= t &&
           (std::fabs(c.y0 - l.y0) <= t || std::fabs(c.y1 - l.y1) <= t ||
            std::fabs((c.y0 + c.y1) * 0.5 - (l.y0 + l.y1) * 0.5) <= t);
  }
  return std::fabs(c.height() - l.height()) <= t &&
         (std::fabs(c.x0 - l.x0) <= t || std::fabs(c.x1 - l.x1) <= t ||
          std::fabs((c.x0 + c.x1) * 0.5 - (l.x0 + l.x1) * 0.5) <= t);
}

std::vector<BoxId> group_textlines_arena(const LAParams& params, LayoutArena& arena,
                                         std::span<const LineId> lines) {
  std::vector<BoxId> result;
  const std::size_t n = lines.size();
  if (n == 0) return result;

  std::vector<Rect> bboxes;
  bboxes.reserve(n);
  for (LineId id : lines) bboxes.push_back(arena.line_bbox(id).bbox());
  StrictOverlapIndex index(bboxes);

  Slots slots(n);
  std::vector<std::size_t> candidates;
  for (std::size_t m = 0; m < n; ++m) {
    const NeighbourQuery nq = neighbour_query(arena, lines[m], params.line_margin);
    index.query(nq.query, candidates);

    // Line m heads its new slot. Where an earlier turn gathered it, it leaves that slot now;
    // the rest of that slot follows when the slot is taken.
    const std::size_t earlier = slots.slot_of(m);
    if (earlier != kNone) slots.unlink(earlier, m);
    slots.open(m);
    slots.append(m, m);

    for (std::size_t j : candidates) {
      if (!arena_lines_aligned(arena, lines[m], lines[j], nq.tolerance)) continue;
      if (j == m) {
        if (earlier != kNone && slots.holds_members(earlier)) slots.take(m, earlier);
        continue;
      }
      const std::size_t slot = slots.slot_of(j);
      if (slot == m) continue;  // already gathered in this turn
      if (slot != kNone) slots.unlink(slot, j);
      slots.append(m, j);
      if (slot != kNone) slots.take(m, slot);
    }
    // A line that is not its own neighbour (an infinite extent makes its size or position
    // differences NaN) still takes back the slot it was gathered into, so that it never stands
    // in two boxes.
    if (earlier != kNone && slots.holds_members(earlier)) slots.take(m, earlier);
  }

  std::vector<bool> output(n, false);
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t slot = slots.slot_of(p);
    if (slot == kNone) fatal_error("group_textlines_arena: a line was never gathered");
    if (output[slot]) continue;
    output[slot] = true;
    ArenaTextBox box;
    box.vertical = arena.line_is_vertical(lines[slots.first(slot)]);
    for (std::size_t q = slots.first(slot); q != kNone; q = slots.after(q)) {
      box.lines.push_back(lines[q]);
    }
    result.push_back(arena.push_box(std::move(box)));
  }
  return result;
}

}  // namespace veltrin
