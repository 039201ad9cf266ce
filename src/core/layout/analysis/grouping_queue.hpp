// The queue of hierarchical text-box grouping: concrete pairs of elements, and frontier entries
// that stand for every pair below two tree nodes until they are refined. One priority order
// covers both, so a pair leaves the queue only after every frontier entry whose key is not
// larger than the pair's has been refined.
#pragma once

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/utils/fatal.hpp"
#include "core/utils/geometry.hpp"
#include "core/utils/minmax.hpp"

namespace veltrin {

// An element of the grouping's plane: its box and its position.
struct PlaneElem {
  Rect box;
  std::size_t idx = 0;
  Rect bbox() const { return box; }
};

// Which tree a frontier entry walks: the static tree over the initial boxes, or the dynamic one.
enum class TreeKind : std::uint8_t { Initial = 0, Dynamic = 1 };

// What a frontier entry enumerates: pairs of two initial boxes (one below each node, or two
// distinct ones below a node paired with itself), or pairs of one group with every other element
// below the other node.
struct PairMode {
  enum class Kind : std::uint8_t { InitialIJ, GroupOther };
  Kind kind = Kind::InitialIJ;
  std::uint64_t group_id = 0;   // GroupOther only
  std::size_t group_idx = 0;    // GroupOther only: the group's position

  static PairMode initial_ij() { return {}; }
  static PairMode group_other(std::uint64_t id, std::size_t idx) {
    return {Kind::GroupOther, id, idx};
  }
  bool is_group_other() const { return kind == Kind::GroupOther; }
  bool operator==(const PairMode&) const = default;
};

struct FrontierEntry {
  std::int64_t lb_dist = 0;
  std::uint64_t lb_id1 = 0;
  std::uint64_t lb_id2 = 0;
  std::size_t node_a = 0;  // in GroupOther mode the node on the group's side
  std::size_t node_b = 0;
  PairMode mode;
  TreeKind tree = TreeKind::Initial;

  // The entry for two nodes of the static tree; none for a node paired with itself that holds
  // a single element. Ids: the node's two smallest for a node with itself, else the two nodes'
  // smallest ids in ascending order.
  static std::optional<FrontierEntry> new_initial(std::int64_t lower_bound, std::size_t node_a,
                                                  std::size_t node_b, const NodeStats& stats_a,
                                                  const NodeStats& stats_b);
  // The entry pairing group `group_id` (below node_a of the dynamic tree) with node_b.
  static FrontierEntry new_group_other(std::int64_t lower_bound, std::uint64_t group_id,
                                       std::size_t group_idx, std::size_t node_a,
                                       std::size_t node_b, const NodeStats& stats_b);
  bool operator==(const FrontierEntry&) const = default;
};

// A concrete pair of elements.
struct GroupHeapEntry {
  bool skip_isany = false;  // put back once because another element lay in between
  std::int64_t dist = 0;
  std::uint64_t id1 = 0;
  std::uint64_t id2 = 0;
  std::size_t elem1_idx = 0;
  std::size_t elem2_idx = 0;
  bool operator==(const GroupHeapEntry&) const = default;
};

struct BestKey {
  bool flag;
  std::int64_t dist;
  std::uint64_t id1;
  std::uint64_t id2;
  auto operator<=>(const BestKey&) const = default;
};

// A queue entry: a frontier entry or a pair, packed into 24 bytes for the heap: the key in two
// words whose unsigned order is the queue order (the distance with its sign bit flipped; both
// identifiers and, last, 1 for a pair so that a frontier entry goes first on an equal key), the
// two nodes or elements, and in the top bits of the first of those the entry's kind and put-back
// flag. A run's identifiers equal its positions, so a group entry's group position is its first
// id and needs no field. Identifiers, nodes and elements stay below 2^29 (a page holds far
// fewer records); a larger one stops the process rather than alias another.
class BestEntry {
 public:
  // Either kind converts implicitly: both are queue entries.
  BestEntry(const FrontierEntry& f)
      : hi_(bias(f.lb_dist)),
        lo_(pack_ids(f.lb_id1, f.lb_id2)),
        a_(pack_index(f.node_a) |
           (f.mode.is_group_other() ? kGroupFrontierBits : kInitialFrontierBits)),
        b_(pack_index(f.node_b)) {
    if (f.mode.is_group_other() &&
        (f.mode.group_id != f.lb_id1 || f.mode.group_idx != f.mode.group_id ||
         f.tree != TreeKind::Dynamic)) {
      fatal_error("group entry out of step with its identifiers");
    }
    if (!f.mode.is_group_other() && f.tree != TreeKind::Initial) {
      fatal_error("initial entry on the dynamic tree");
    }
  }
  BestEntry(const GroupHeapEntry& p)
      : hi_(bias(p.dist)),
        lo_(pack_ids(p.id1, p.id2) | 1),
        a_(pack_index(p.elem1_idx) | (p.skip_isany ? kSkipBit : 0)),
        b_(pack_index(p.elem2_idx)) {}

  bool is_frontier() const { return (a_ & kKindBits) != 0; }
  FrontierEntry frontier() const {
    const bool group = (a_ & kKindBits) == kGroupFrontierBits;
    return {dist(), id1(), id2(), a_ & kIndexMask, b_,
            group ? PairMode::group_other(id1(), static_cast<std::size_t>(id1()))
                  : PairMode::initial_ij(),
            group ? TreeKind::Dynamic : TreeKind::Initial};
  }
  GroupHeapEntry pair() const {
    return {skip_isany(), dist(), id1(), id2(), a_ & kIndexMask, b_};
  }

  // (skip_isany, dist, id1, id2) of a pair; (false, lb_dist, lb_id1, lb_id2) of a frontier.
  BestKey key_parts() const { return {skip_isany(), dist(), id1(), id2()}; }

  // The queue order: smaller key first; on equal keys a frontier entry before a pair.
  friend bool leaves_before(const BestEntry& x, const BestEntry& y) {
    if (x.skip_isany() != y.skip_isany()) return y.skip_isany();
    if (x.hi_ != y.hi_) return x.hi_ < y.hi_;
    return x.lo_ < y.lo_;
  }

 private:
  static constexpr std::uint32_t kIndexMask = (std::uint32_t{1} << 29) - 1;
  static constexpr std::uint32_t kSkipBit = std::uint32_t{1} << 29;
  static constexpr std::uint32_t kInitialFrontierBits = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kGroupFrontierBits = std::uint32_t{2} << 30;
  static constexpr std::uint32_t kKindBits = std::uint32_t{3} << 30;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

  static std::uint64_t bias(std::int64_t dist) {
    return static_cast<std::uint64_t>(dist) ^ kSignBit;
  }
  static std::uint32_t pack_index(std::size_t index) {
    if (index > kIndexMask) fatal_error("grouping queue: index out of range");
    return static_cast<std::uint32_t>(index);
  }
  static std::uint64_t pack_ids(std::uint64_t id1, std::uint64_t id2) {
    if (id1 > kIndexMask || id2 > kIndexMask) fatal_error("grouping queue: id out of range");
    return id1 << 33 | id2 << 1;
  }
  std::int64_t dist() const { return static_cast<std::int64_t>(hi_ ^ kSignBit); }
  std::uint64_t id1() const { return lo_ >> 33; }
  std::uint64_t id2() const { return (lo_ >> 1) & 0xFFFFFFFFu; }
  bool skip_isany() const { return (a_ & kSkipBit) != 0; }

  std::uint64_t hi_;  // the distance, sign bit flipped
  std::uint64_t lo_;  // id1, id2, and 1 for a pair
  std::uint32_t a_;   // node_a or elem1_idx, and the kind and flag bits
  std::uint32_t b_;   // node_b or elem2_idx
};

static_assert(sizeof(BestEntry) == 24);

// Also found by ordinary lookup, for use as a comparator.
bool leaves_before(const BestEntry& x, const BestEntry& y);

struct LaterLeaves {
  bool operator()(const BestEntry& a, const BestEntry& b) const { return leaves_before(b, a); }
};

// The queue: a binary heap that yields the entry that leaves first, and can shed entries in bulk.
class BestHeap {
 public:
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  const BestEntry& top() const { return items_.front(); }
  void push(const BestEntry& entry) {
    items_.push_back(entry);
    std::push_heap(items_.begin(), items_.end(), LaterLeaves{});
  }
  void pop() {
    std::pop_heap(items_.begin(), items_.end(), LaterLeaves{});
    items_.pop_back();
  }
  // Removes every entry for which drop(entry) holds; the heap is rebuilt only when one was.
  template <typename Drop>
  void drop_if(Drop&& drop) {
    if (std::erase_if(items_, drop) != 0) {
      std::make_heap(items_.begin(), items_.end(), LaterLeaves{});
    }
  }
  // Calls visit(entry) for every entry, in no particular order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const BestEntry& entry : items_) visit(entry);
  }

 private:
  std::vector<BestEntry> items_;
};

// The distance of two elements as an f64_total_key: the area of their common box (NaN-ignoring
// union) minus both areas. The first product and subtraction are one fused multiply-add, so the
// last bit depends on which element is `a`.
inline std::int64_t dist_key_from_geom(const Rect& a, double area_a, const Rect& b,
                                       double area_b) {
  const double x0 = min_ignoring_nan(a.x0, b.x0);
  const double y0 = min_ignoring_nan(a.y0, b.y0);
  const double x1 = max_ignoring_nan(a.x1, b.x1);
  const double y1 = max_ignoring_nan(a.y1, b.y1);
  return f64_total_key(std::fma(x1 - x0, y1 - y0, -area_a) - area_b);
}

inline std::optional<FrontierEntry> FrontierEntry::new_initial(std::int64_t lower_bound,
                                                               std::size_t node_a,
                                                               std::size_t node_b,
                                                               const NodeStats& stats_a,
                                                               const NodeStats& stats_b) {
  FrontierEntry entry{lower_bound, 0, 0, node_a, node_b, PairMode::initial_ij(),
                      TreeKind::Initial};
  if (node_a == node_b) {
    if (stats_a.second_min_py_id == kNoSecondId) return std::nullopt;
    entry.lb_id1 = stats_a.min_py_id;
    entry.lb_id2 = stats_a.second_min_py_id;
  } else {
    std::tie(entry.lb_id1, entry.lb_id2) = std::minmax(stats_a.min_py_id, stats_b.min_py_id);
  }
  return entry;
}

inline FrontierEntry FrontierEntry::new_group_other(std::int64_t lower_bound,
                                                    std::uint64_t group_id,
                                                    std::size_t group_idx, std::size_t node_a,
                                                    std::size_t node_b,
                                                    const NodeStats& stats_b) {
  return {lower_bound, group_id, stats_b.min_py_id, node_a, node_b,
          PairMode::group_other(group_id, group_idx), TreeKind::Dynamic};
}

}  // namespace veltrin
