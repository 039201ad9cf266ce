/*
 * Keeps one bucket's vertical edges in four-lane blocks. insert reuses the most recently freed
 * lane, or opens a new block, takes its lane 0 and queues the other three lanes. remove clears a
 * lane; when that empties its block, the last block is moved into the gap and free, active_blocks
 * and active_slots are renumbered so every stored block index stays valid. match_v_edges_simd4
 * tests one block against a horizontal edge.
 */
#include "core/layout/table/active_bucket.hpp"

#include <algorithm>

#include "core/utils/fatal.hpp"

namespace veltrin::table {

ActiveSlot ActiveBucket::insert(VEdgeId id, const EdgeObj& edge) {
  ActiveSlot slot;
  if (!free.empty()) {
    slot = free.back();
    free.pop_back();
  } else {
    slot.block = blocks.size();
    slot.lane = 0;
    blocks.emplace_back();
    // Lanes of the new block are handed out from 1 upwards.
    free.push_back({slot.block, 3});
    free.push_back({slot.block, 2});
    free.push_back({slot.block, 1});
  }
  AoSoABlock& block = blocks[slot.block];
  // A mask of zero means this is the block's first edge, so the block joins active_blocks only
  // now.
  if (block.mask == 0) active_blocks.push_back(slot.block);
  block.tops[slot.lane] = edge.top;
  block.bottoms[slot.lane] = edge.bottom;
  block.x0s[slot.lane] = edge.x0;
  block.ids[slot.lane] = id;
  block.mask = static_cast<std::uint8_t>(block.mask | (1u << slot.lane));
  ++len;
  return slot;
}

void ActiveBucket::remove(ActiveSlot slot, ActiveSlots& active_slots) {
  AoSoABlock& block = blocks[slot.block];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << slot.lane);
  // An already empty lane returns early, so a repeated removal leaves len and free unchanged.
  if ((block.mask & bit) == 0) return;
  block.mask = static_cast<std::uint8_t>(block.mask & ~bit);
  // Zeroing keeps the rule that empty lanes hold 0.
  block.tops[slot.lane] = 0.0;
  block.bottoms[slot.lane] = 0.0;
  block.x0s[slot.lane] = 0.0;
  block.ids[slot.lane] = 0;
  if (len > 0) --len;
  if (block.mask != 0) {
    free.push_back(slot);
    return;
  }

  const std::size_t gone = slot.block;
  // The emptied block is about to go, so its lanes are dropped from free.
  std::erase_if(free, [gone](const ActiveSlot& s) { return s.block == gone; });
  const auto listed = std::find(active_blocks.begin(), active_blocks.end(), gone);
  if (listed == active_blocks.end()) fatal_error("active bucket: emptied block was not listed");
  *listed = active_blocks.back();
  active_blocks.pop_back();

  // Swap-remove. For example, with blocks 0 to 4 and block 1 emptied, block 4 is copied into index
  // 1, every reference to 4 becomes 1, and the vector shrinks to four blocks.
  const std::size_t last = blocks.size() - 1;
  if (gone != last) {
    blocks[gone] = blocks[last];
    for (std::size_t& b : active_blocks) {
      if (b == last) b = gone;
    }
    for (ActiveSlot& s : free) {
      if (s.block == last) s.block = gone;
    }
    const AoSoABlock& moved = blocks[gone];
    for (unsigned lane = 0; lane < 4; ++lane) {
      if ((moved.mask & (1u << lane)) == 0) continue;
      std::optional<BucketSlot>& entry = active_slots[moved.ids[lane]];
      if (entry) entry->slot.block = gone;
    }
  }
  blocks.pop_back();
}

void remove_active_entry(std::span<ActiveBucket> buckets, ActiveSlots& active_slots, VEdgeId id) {
  // The entry is copied before the reset, since remove may rewrite other entries of active_slots.
  const std::optional<BucketSlot> entry = active_slots[id];
  active_slots[id].reset();
  if (entry) buckets[entry->bucket].remove(entry->slot, active_slots);
}

std::uint8_t match_v_edges_simd4(const AoSoABlock& block, double h_top, double y_tol,
                                 double x_min, double x_max) {
  const double top_limit = h_top + y_tol;
  const double bottom_limit = h_top - y_tol;
  // Branch-free over the four lanes, so the compiler can test them as one vector.
  unsigned hits = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const bool meets = (block.tops[k] <= top_limit) & (block.bottoms[k] >= bottom_limit) &
                       (block.x0s[k] >= x_min) & (block.x0s[k] <= x_max);
    hits |= static_cast<unsigned>(meets) << k;
  }
  // Masking drops empty lanes, whose zeroed values could otherwise match, for example a horizontal
  // edge at h_top = 0.
  return static_cast<std::uint8_t>(hits & block.mask);
}

}  // namespace veltrin::table
