#include "core/layout/table/intersections.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/layout/table/active_bucket.hpp"
#include "core/layout/table/float_key.hpp"
#include "core/layout/table/sweep_buckets.hpp"

namespace veltrin::table {
namespace {

// At one sweep position, edges that start are added before horizontal edges are queried, and
// edges that end are removed after.
enum class EventKind : std::uint8_t { AddV = 0, QueryH = 1, RemoveV = 2 };

// An event with its whole sort key: position, kind, then the referenced edge's x0 and top, then
// its index. Positions compare in the total order of key_f64, so NaN positions come last and
// the order is strict whatever the coordinates hold.
struct Event {
  std::uint64_t y = 0;
  EventKind kind = EventKind::AddV;
  std::uint64_t x0 = 0;
  std::uint64_t top = 0;
  std::size_t idx = 0;

  friend auto operator<=>(const Event&, const Event&) = default;
};

Event make_event(double y, EventKind kind, const EdgeObj& edge, std::size_t idx) {
  return {key_f64(y).ordinal(), kind, key_f64(edge.x0).ordinal(), key_f64(edge.top).ordinal(),
          idx};
}

void sort_by(std::vector<EdgeObj>& edges, double EdgeObj::*first, double EdgeObj::*second) {
  std::stable_sort(edges.begin(), edges.end(), [=](const EdgeObj& a, const EdgeObj& b) {
    const std::strong_ordering c = key_f64(a.*first) <=> key_f64(b.*first);
    if (c != 0) return c < 0;
    return f64_less(a.*second, b.*second);
  });
}

// Brings a point's pairs into ascending (vertical id, horizontal id) order.
void sort_pairs(IntersectionIdx& idx) {
  if (idx.v.size() < 2) return;
  std::vector<std::pair<VEdgeId, HEdgeId>> pairs;
  pairs.reserve(idx.v.size());
  for (std::size_t k = 0; k < idx.v.size(); ++k) pairs.emplace_back(idx.v[k], idx.h[k]);
  std::sort(pairs.begin(), pairs.end());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    idx.v[k] = pairs[k].first;
    idx.h[k] = pairs[k].second;
  }
}

}  // namespace

SweepResult edges_to_intersections(std::span<const EdgeObj> edges, double x_tol, double y_tol,
                                   std::size_t max_pairs) {
  SweepResult result;
  EdgeStore& store = result.store;
  for (const EdgeObj& e : edges) {
    if (e.orientation == Orientation::Vertical) store.v.push_back(e);
    if (e.orientation == Orientation::Horizontal) store.h.push_back(e);
  }
  sort_by(store.v, &EdgeObj::x0, &EdgeObj::top);
  sort_by(store.h, &EdgeObj::top, &EdgeObj::x0);

  const std::optional<BucketParams> params = bucket_params_for_edges(store.v, x_tol);
  if (!params || store.h.empty()) return result;

  std::vector<Event> events;
  events.reserve(2 * store.v.size() + store.h.size());
  for (std::size_t i = 0; i < store.v.size(); ++i) {
    const EdgeObj& e = store.v[i];
    if (!sweeps_vertical(e)) continue;
    events.push_back(make_event(e.top - y_tol, EventKind::AddV, e, i));
    events.push_back(make_event(e.bottom + y_tol, EventKind::RemoveV, e, i));
  }
  for (std::size_t j = 0; j < store.h.size(); ++j) {
    events.push_back(make_event(store.h[j].top, EventKind::QueryH, store.h[j], j));
  }
  // Every event's key is distinct (kind and index tell any two apart), so no stable sort needed.
  std::sort(events.begin(), events.end());

  std::vector<ActiveBucket> buckets(params->count);
  ActiveSlots active_slots(store.v.size());
  IntersectionMap& found = result.intersections;
  std::size_t pairs = 0;

  for (const Event& ev : events) {
    switch (ev.kind) {
      case EventKind::AddV: {
        const EdgeObj& e = store.v[ev.idx];
        const std::size_t b = bucket_index(*params, e.x0);
        active_slots[ev.idx] = BucketSlot{b, buckets[b].insert(ev.idx, e)};
        break;
      }
      case EventKind::RemoveV:
        remove_active_entry(buckets, active_slots, ev.idx);
        break;
      case EventKind::QueryH: {
        const EdgeObj& h = store.h[ev.idx];
        const double x_min = h.x0 - x_tol;
        const double x_max = h.x1 + x_tol;
        const auto [first, last] = bucket_range(*params, x_min, x_max);
        for (std::size_t b = first; b <= last; ++b) {
          const ActiveBucket& bucket = buckets[b];
          for (std::size_t block_index : bucket.active_blocks) {
            const AoSoABlock& block = bucket.blocks[block_index];
            const std::uint8_t hits = match_v_edges_simd4(block, h.top, y_tol, x_min, x_max);
            for (unsigned lane = 0; lane < 4; ++lane) {
              if ((hits & (1u << lane)) == 0) continue;
              if (++pairs > max_pairs) {
                found.clear();
                return result;
              }
              const VEdgeId d = block.ids[lane];
              IntersectionIdx& at = found[PointKey{store.v[d].x0, h.top}];
              at.v.push_back(d);
              at.h.push_back(ev.idx);
            }
          }
        }
        break;
      }
    }
  }

  // Each horizontal edge is queried once and each vertical edge sits in one lane, so no pair
  // is found twice; only the order within a point is left to settle.
  for (auto& entry : found) sort_pairs(entry.second);
  return result;
}

}  // namespace veltrin::table
