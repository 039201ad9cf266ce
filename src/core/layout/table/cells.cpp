#include "core/layout/table/cells.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "core/layout/table/float_key.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin::table {
namespace {

// The points of one page with, per point, the keys of the edges through it, and per edge key
// the points along it. Key lists sit end to end in one array per direction.
class PointGraph {
 public:
  PointGraph(const EdgeStore& store, const IntersectionMap& intersections) {
    std::vector<std::pair<PointKey, const IntersectionIdx*>> sorted;
    sorted.reserve(intersections.size());
    for (const auto& [point, idx] : intersections) sorted.emplace_back(point, &idx);
    // Map keys are distinct points, so the order is total and stability cannot matter.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return point_less(a.first, b.first); });

    const std::size_t n = sorted.size();
    points_.reserve(n);
    px_.reserve(n);
    py_.reserve(n);
    index_.reserve(n);
    v_.begin.reserve(n + 1);
    h_.begin.reserve(n + 1);
    v_.begin.push_back(0);
    h_.begin.push_back(0);
    std::vector<BBoxKey> keys;
    for (std::size_t i = 0; i < n; ++i) {
      const PointKey& p = sorted[i].first;
      points_.push_back(p);
      px_.push_back(key_f64(p.x).ordinal());
      py_.push_back(key_f64(p.y).ordinal());
      index_.emplace(p, i);
      add_keys(v_, store.v, sorted[i].second->v, keys);
      add_keys(h_, store.h, sorted[i].second->h, keys);
    }
    index_points(v_, py_);
    index_points(h_, px_);
  }

  std::size_t size() const { return points_.size(); }
  const PointKey& point(std::size_t i) const { return points_[i]; }

  std::optional<std::size_t> find(const PointKey& p) const {
    const auto it = index_.find(p);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

  // True when one edge passes through both points: a shared vertical edge when they share x,
  // else a shared horizontal edge when they share y.
  bool edge_connects(std::size_t a, std::size_t b) const {
    if (px_[a] == px_[b]) return edge_lists_intersect(v_.keys_of(a), v_.keys_of(b));
    if (py_[a] == py_[b]) return edge_lists_intersect(h_.keys_of(a), h_.keys_of(b));
    return false;
  }

  // The points strictly further down P's vertical edges, nearest first.
  std::span<const std::size_t> below(std::size_t p, std::vector<std::size_t>& scratch) const {
    return candidates(v_, py_, p, scratch);
  }
  // The points strictly further right along P's horizontal edges, nearest first.
  std::span<const std::size_t> right(std::size_t p, std::vector<std::size_t>& scratch) const {
    return candidates(h_, px_, p, scratch);
  }

 private:
  // The edges of one direction: per point its sorted, distinct edge keys (and the slot of each
  // key's point list), and per slot the points along that edge, ordered along it.
  struct Direction {
    std::vector<std::size_t> begin;
    std::vector<BBoxKey> keys;
    std::vector<std::size_t> slots;
    std::vector<std::vector<std::size_t>> points;

    std::span<const BBoxKey> keys_of(std::size_t p) const {
      return std::span(keys).subspan(begin[p], begin[p + 1] - begin[p]);
    }
    std::span<const std::size_t> slots_of(std::size_t p) const {
      return std::span(slots).subspan(begin[p], begin[p + 1] - begin[p]);
    }
  };

  static void add_keys(Direction& dir, const std::vector<EdgeObj>& edges,
                       const std::vector<std::size_t>& ids, std::vector<BBoxKey>& keys) {
    keys.clear();
    for (std::size_t id : ids) {
      if (id >= edges.size()) fatal_error("intersections_to_cells: edge id outside the store");
      keys.push_back(BBoxKey::of(edges[id].bbox()));
    }
    sort_dedup_edge_ids(keys);
    dir.keys.insert(dir.keys.end(), keys.begin(), keys.end());
    dir.begin.push_back(dir.keys.size());
  }

  // Lists every point under each of its edge keys, then orders each list along the edge by
  // the one coordinate that changes along it (no tie-break) and drops repeats.
  static void index_points(Direction& dir, const std::vector<std::uint64_t>& along) {
    std::unordered_map<BBoxKey, std::size_t> slot_of;
    dir.slots.reserve(dir.keys.size());
    for (std::size_t p = 0; p + 1 < dir.begin.size(); ++p) {
      for (const BBoxKey& key : dir.keys_of(p)) {
        const auto [it, added] = slot_of.emplace(key, dir.points.size());
        if (added) dir.points.emplace_back();
        dir.slots.push_back(it->second);
        dir.points[it->second].push_back(p);
      }
    }
    for (std::vector<std::size_t>& list : dir.points) {
      std::stable_sort(list.begin(), list.end(),
                       [&along](std::size_t a, std::size_t b) { return along[a] < along[b]; });
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }

  // The points after P on each of P's edges in `dir`, merged in ascending order of `along`
  // without repeats. With a single edge its own list is already that order and is returned as
  // it stands.
  static std::span<const std::size_t> candidates(const Direction& dir,
                                                 const std::vector<std::uint64_t>& along,
                                                 std::size_t p, std::vector<std::size_t>& scratch) {
    const auto after_p = [&](std::size_t slot) {
      const std::vector<std::size_t>& list = dir.points[slot];
      const auto pos = std::lower_bound(
          list.begin(), list.end(), along[p],
          [&along](std::size_t q, std::uint64_t value) { return along[q] < value; });
      if (pos == list.end() || along[*pos] != along[p]) return std::span<const std::size_t>();
      return std::span(list).subspan(static_cast<std::size_t>(pos - list.begin()) + 1);
    };
    const std::span<const std::size_t> slots = dir.slots_of(p);
    if (slots.size() == 1) return after_p(slots[0]);
    scratch.clear();
    for (std::size_t slot : slots) {
      const std::span<const std::size_t> tail = after_p(slot);
      scratch.insert(scratch.end(), tail.begin(), tail.end());
    }
    std::stable_sort(scratch.begin(), scratch.end(),
                     [&along](std::size_t a, std::size_t b) { return along[a] < along[b]; });
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    return scratch;
  }

  std::vector<PointKey> points_;
  std::vector<std::uint64_t> px_;  // key_f64 ordinals of the coordinates, for order and equality
  std::vector<std::uint64_t> py_;
  std::unordered_map<PointKey, std::size_t> index_;
  Direction v_;
  Direction h_;
};

}  // namespace

void sort_dedup_edge_ids(std::vector<BBoxKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const BBoxKey& a, const BBoxKey& b) {
    return edge_id_key(a) < edge_id_key(b);
  });
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

bool edge_lists_intersect(std::span<const BBoxKey> a, std::span<const BBoxKey> b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) return true;
    if (edge_id_key(a[i]) < edge_id_key(b[j])) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

std::vector<BBox> intersections_to_cells(const EdgeStore& store,
                                         const IntersectionMap& intersections,
                                         std::size_t max_steps) {
  const PointGraph graph(store, intersections);
  std::size_t steps = 0;
  std::vector<BBox> cells;
  std::vector<std::size_t> below_scratch;
  std::vector<std::size_t> right_scratch;
  for (std::size_t p = 0; p < graph.size(); ++p) {
    const std::span<const std::size_t> below = graph.below(p, below_scratch);
    const std::span<const std::size_t> right = graph.right(p, right_scratch);
    bool closed = false;
    for (std::size_t b : below) {
      if (++steps > max_steps) return {};
      if (!graph.edge_connects(p, b)) continue;
      for (std::size_t r : right) {
        if (++steps > max_steps) return {};
        if (!graph.edge_connects(p, r)) continue;
        const std::optional<std::size_t> corner =
            graph.find(PointKey{graph.point(r).x, graph.point(b).y});
        if (!corner) continue;
        if (graph.edge_connects(*corner, r) && graph.edge_connects(*corner, b)) {
          const PointKey& tl = graph.point(p);
          cells.push_back({tl.x, tl.y, graph.point(r).x, graph.point(b).y});
          closed = true;
          break;
        }
      }
      if (closed) break;
    }
  }
  return cells;
}

}  // namespace veltrin::table
