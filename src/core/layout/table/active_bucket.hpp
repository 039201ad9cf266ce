// The active vertical edges of one x-bucket during the intersection sweep. Edges sit in blocks
// of four lanes whose tops, bottoms and x positions lie side by side, so one horizontal edge
// tests a whole block with a few comparisons. A lane freed by a removal is reused by the next
// insertion; a block left empty is removed at once, so every listed block holds an edge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/layout/table/records.hpp"

namespace veltrin::table {

struct AoSoABlock {
  std::array<double, 4> tops{};
  std::array<double, 4> bottoms{};
  std::array<double, 4> x0s{};
  std::array<VEdgeId, 4> ids{};
  std::uint8_t mask = 0;  // bit k set: lane k holds an edge (empty lanes hold 0)
};

struct ActiveSlot {
  std::size_t block = 0;
  std::uint8_t lane = 0;
  bool operator==(const ActiveSlot&) const = default;
};

// Where an active vertical edge sits: its bucket and its lane there.
struct BucketSlot {
  std::size_t bucket = 0;
  ActiveSlot slot;
  bool operator==(const BucketSlot&) const = default;
};

// Per vertical edge, where it sits while it is active.
using ActiveSlots = std::vector<std::optional<BucketSlot>>;

struct ActiveBucket {
  std::vector<AoSoABlock> blocks;
  std::vector<ActiveSlot> free;             // empty lanes of partly filled blocks
  std::vector<std::size_t> active_blocks;  // the blocks holding at least one edge
  std::size_t len = 0;                      // active edges in the bucket

  // Puts vertical edge `id` into a free lane (the last freed first) or a new block, and
  // returns its slot.
  ActiveSlot insert(VEdgeId id, const EdgeObj& edge);

  // Empties `slot` (nothing when it is already empty). When its block becomes empty the block
  // leaves the bucket: the last block moves into its place, and the entries of `active_slots`
  // for the edges of the moved block follow it.
  void remove(ActiveSlot slot, ActiveSlots& active_slots);
};

// Takes vertical edge `id` out of the bucket it sits in, if any, and marks it inactive.
void remove_active_entry(std::span<ActiveBucket> buckets, ActiveSlots& active_slots, VEdgeId id);

// The lanes of `block` that a horizontal edge at `h_top` meets: bit k is set when lane k holds
// an edge with top <= h_top + y_tol, bottom >= h_top - y_tol and x_min <= x0 <= x_max. Every
// comparison includes equality and fails on NaN.
std::uint8_t match_v_edges_simd4(const AoSoABlock& block, double h_top, double y_tol,
                                 double x_min, double x_max);

}  // namespace veltrin::table
