#include "core/layout/analysis/box_grouping.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/layout/analysis/overlap_index.hpp"
#include "core/limits.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin {
namespace {

// Positions and slots are held in 32 bits to keep the working data small; a page has far fewer
// lines than that (each line holds a character of several hundred bytes).
using Pos = std::uint32_t;
constexpr Pos kNone = std::numeric_limits<Pos>::max();

// The boxes in the making. Slot m is opened at line m's turn. A position belongs to one slot at
// a time and sits in that slot's intrusive doubly linked list, so taking a whole slot into
// another is a splice, and moving one position is an unlink and an append.
//
// Which slot a position belongs to is kept as the slot it was last appended to, resolved
// through a union-find over slots: a slot taken into slot m is linked to m, so its members need
// not be visited. Only root slots hold members.
class Slots {
 public:
  explicit Slots(Pos n) : positions_(n), slots_(n) {}

  // The slot that holds `pos`, or kNone before `pos` was gathered by any turn.
  Pos slot_of(Pos pos) {
    const Pos owner = positions_[pos].owner;
    return owner == kNone ? kNone : root(owner);
  }
  bool holds_members(Pos slot) const { return slots_[slot].parent == slot; }

  void open(Pos slot) { slots_[slot].parent = slot; }

  void unlink(Pos slot, Pos pos) {
    Position& p = positions_[pos];
    if (p.prev != kNone) {
      positions_[p.prev].next = p.next;
    } else {
      slots_[slot].head = p.next;
    }
    if (p.next != kNone) {
      positions_[p.next].prev = p.prev;
    } else {
      slots_[slot].tail = p.prev;
    }
    p.prev = p.next = kNone;
  }

  void append(Pos slot, Pos pos) {
    Slot& s = slots_[slot];
    Position& p = positions_[pos];
    p.prev = s.tail;
    p.next = kNone;
    p.owner = slot;
    if (s.tail != kNone) {
      positions_[s.tail].next = pos;
    } else {
      s.head = pos;
    }
    s.tail = pos;
  }

  // Appends every member of `from` to `into`, in order; `from` holds nothing afterwards.
  void take(Pos into, Pos from) {
    Slot& to = slots_[into];
    Slot& s = slots_[from];
    if (s.head != kNone) {
      if (to.tail != kNone) {
        positions_[to.tail].next = s.head;
        positions_[s.head].prev = to.tail;
      } else {
        to.head = s.head;
      }
      to.tail = s.tail;
    }
    s.head = s.tail = kNone;
    s.parent = into;
  }

  Pos first(Pos slot) const { return slots_[slot].head; }
  Pos after(Pos pos) const { return positions_[pos].next; }

 private:
  struct Position {
    Pos next = kNone;
    Pos prev = kNone;
    Pos owner = kNone;  // the slot it was last appended to
  };
  struct Slot {
    Pos head = kNone;
    Pos tail = kNone;
    Pos parent = kNone;  // itself while it holds members
  };

  Pos root(Pos slot) {
    while (slots_[slot].parent != slot) {
      slots_[slot].parent = slots_[slots_[slot].parent].parent;
      slot = slots_[slot].parent;
    }
    return slot;
  }

  std::vector<Position> positions_;
  std::vector<Slot> slots_;
};

bool lines_aligned(const Rect& l, bool l_vertical, const Rect& c, bool c_vertical, double t) {
  if (l_vertical != c_vertical) return false;
  if (l_vertical) {
    return std::fabs(c.width() - l.width()) <= t &&
           (std::fabs(c.y0 - l.y0) <= t || std::fabs(c.y1 - l.y1) <= t ||
            std::fabs((c.y0 + c.y1) * 0.5 - (l.y0 + l.y1) * 0.5) <= t);
  }
  return std::fabs(c.height() - l.height()) <= t &&
         (std::fabs(c.x0 - l.x0) <= t || std::fabs(c.x1 - l.x1) <= t ||
          std::fabs((c.x0 + c.x1) * 0.5 - (l.x0 + l.x1) * 0.5) <= t);
}

NeighbourQuery widen(const Rect& b, bool vertical, double line_margin) {
  if (vertical) {
    const double d = line_margin * b.width();
    return {d, {b.x0 - d, b.y0, b.x1 + d, b.y1}};
  }
  const double d = line_margin * b.height();
  return {d, {b.x0, b.y0 - d, b.x1, b.y1 + d}};
}

}  // namespace

NeighbourQuery neighbour_query(const LayoutArena& arena, LineId line, double line_margin) {
  return widen(arena.line_bbox(line).bbox(), arena.line_is_vertical(line), line_margin);
}

bool arena_lines_aligned(const LayoutArena& arena, LineId line, LineId candidate,
                         double tolerance) {
  return lines_aligned(arena.line_bbox(line).bbox(), arena.line_is_vertical(line),
                       arena.line_bbox(candidate).bbox(), arena.line_is_vertical(candidate),
                       tolerance);
}

std::vector<BoxId> group_textlines_arena(const LAParams& params, LayoutArena& arena,
                                         std::span<const LineId> lines) {
  return group_textlines_arena(params, arena, lines, limits::kMaxLineNeighbourPairs);
}

std::vector<BoxId> group_textlines_arena(const LAParams& params, LayoutArena& arena,
                                         std::span<const LineId> lines,
                                         std::size_t max_neighbour_pairs) {
  std::vector<BoxId> result;
  const std::size_t n = lines.size();
  if (n == 0) return result;

  // The boxes and orientations, copied out of the line records: the neighbour tests read them
  // in no particular order, and compact lists keep those reads cheap.
  std::vector<Rect> bboxes;
  std::vector<bool> vertical;
  bboxes.reserve(n);
  vertical.reserve(n);
  for (LineId id : lines) {
    bboxes.push_back(arena.line_bbox(id).bbox());
    vertical.push_back(arena.line_is_vertical(id));
  }
  StrictOverlapIndex index(bboxes);

  if (n >= kNone) fatal_error("group_textlines_arena: too many lines");
  Slots slots(static_cast<Pos>(n));
  std::vector<std::size_t> candidates;
  std::size_t pairs = 0;
  for (Pos m = 0; m < n; ++m) {
    const NeighbourQuery nq = widen(bboxes[m], vertical[m], params.line_margin);
    if (pairs < max_neighbour_pairs) {
      index.query(nq.query, candidates);
      pairs += candidates.size();
    } else {
      candidates.clear();
    }

    // Line m heads its new slot. Where an earlier turn gathered it, it leaves that slot now;
    // the rest of that slot follows when the slot is taken.
    const Pos earlier = slots.slot_of(m);
    if (earlier != kNone) slots.unlink(earlier, m);
    slots.open(m);
    slots.append(m, m);

    for (const std::size_t c : candidates) {
      const auto j = static_cast<Pos>(c);
      if (!lines_aligned(bboxes[m], vertical[m], bboxes[j], vertical[j], nq.tolerance)) continue;
      if (j == m) {
        if (earlier != kNone && slots.holds_members(earlier)) slots.take(m, earlier);
        continue;
      }
      const Pos slot = slots.slot_of(j);
      if (slot == m) continue;  // already gathered in this turn
      if (slot != kNone) slots.unlink(slot, j);
      slots.append(m, j);
      if (slot != kNone) slots.take(m, slot);
    }
    // A line that did not meet itself among its neighbours (an infinite extent makes its size
    // or position differences NaN, or the bound on pairs ended the search) still takes back
    // the slot it was gathered into, so that it never stands in two boxes.
    if (earlier != kNone && slots.holds_members(earlier)) slots.take(m, earlier);
  }

  std::vector<bool> output(n, false);
  for (Pos p = 0; p < n; ++p) {
    const Pos slot = slots.slot_of(p);
    if (slot == kNone) fatal_error("group_textlines_arena: a line was never gathered");
    if (output[slot]) continue;
    output[slot] = true;
    ArenaTextBox box;
    box.vertical = vertical[slots.first(slot)];
    for (Pos q = slots.first(slot); q != kNone; q = slots.after(q)) {
      box.lines.push_back(lines[q]);
    }
    result.push_back(arena.push_box(std::move(box)));
  }
  return result;
}

}  // namespace veltrin
