// A bump-allocation region: allocation moves a pointer forward through the current block;
// nothing is freed on its own; `reset` empties the whole region in one step.
//
// Blocks grow by doubling (up to kMaxGrowthBlock; a larger request gets a block of its own
// size, which leaves the doubling where it was). A reset frees every block but the most
// recently allocated one and reuses that from its start, so a steady run of similar pages stops
// allocating after the second page.
//
// Objects placed here are never destroyed: only trivially destructible values belong here (see
// BumpList). Under AddressSanitizer the unused and reset parts of blocks are poisoned, so a
// read through a pointer kept past a reset is reported.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace veltrin {

class BumpRegion {
 public:
  static constexpr std::size_t kFirstBlock = 16 * 1024;
  static constexpr std::size_t kMaxGrowthBlock = 16 * 1024 * 1024;

  BumpRegion() = default;
  ~BumpRegion();
  // Pointers into the region are handed out: it stays where it is.
  BumpRegion(const BumpRegion&) = delete;
  BumpRegion& operator=(const BumpRegion&) = delete;

  // `bytes` bytes aligned to `align` (a power of two, at most alignof(std::max_align_t)). An
  // impossible size stops the process like any allocation failure.
  void* allocate(std::size_t bytes, std::size_t align);
  template <typename T>
  T* allocate_array(std::size_t count) {
    return static_cast<T*>(allocate(checked_size(count, sizeof(T)), alignof(T)));
  }

  void reset();

  // Bytes held in blocks (the region's footprint) and bytes handed out since the last reset.
  std::size_t reserved_bytes() const { return reserved_; }
  std::size_t used_bytes() const { return used_; }
  std::size_t block_count() const { return blocks_.size(); }

 private:
  struct Block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size = 0;
  };

  static std::size_t checked_size(std::size_t count, std::size_t size);
  void* allocate_in_new_block(std::size_t bytes);

  std::vector<Block> blocks_;
  std::size_t offset_ = 0;  // into blocks_.back()
  std::size_t next_block_ = kFirstBlock;  // the size of the next block made by growth
  std::size_t reserved_ = 0;
  std::size_t used_ = 0;
};

}  // namespace veltrin
