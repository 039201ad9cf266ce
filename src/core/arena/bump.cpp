#include "core/arena/bump.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "core/utils/fatal.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELTRIN_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define VELTRIN_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define VELTRIN_POISON(addr, size) ((void)(addr), (void)(size))
#define VELTRIN_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace veltrin {
namespace {

constexpr std::size_t kMaxAlign = alignof(std::max_align_t);

std::size_t align_up(std::size_t value, std::size_t align) {
  return (value + (align - 1)) & ~(align - 1);
}

}  // namespace

BumpRegion::~BumpRegion() {
  // Hand the memory back to the allocator unpoisoned.
  for (Block& block : blocks_) VELTRIN_UNPOISON(block.data.get(), block.size);
}

std::size_t BumpRegion::checked_size(std::size_t count, std::size_t size) {
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
    fatal_error("bump region: allocation size overflows");
  }
  return count * size;
}

void* BumpRegion::allocate(std::size_t bytes, std::size_t align) {
  if (align == 0 || (align & (align - 1)) != 0 || align > kMaxAlign) {
    fatal_error("bump region: unsupported alignment");
  }
  if (!blocks_.empty()) {
    Block& block = blocks_.back();
    const std::size_t start = align_up(offset_, align);
    if (start <= block.size && bytes <= block.size - start) {
      offset_ = start + bytes;
      used_ += bytes;
      std::byte* p = block.data.get() + start;
      VELTRIN_UNPOISON(p, bytes);
      return p;
    }
  }
  return allocate_in_new_block(bytes);
}

void* BumpRegion::allocate_in_new_block(std::size_t bytes) {
  // Blocks start at the allocator's default alignment, which covers every supported alignment.
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
    fatal_error("bump region: allocation size overflows");
  }
  // A request larger than the next growth step gets a block of its own size; the step stays,
  // so the small allocations after a large list do not each start a block as large as it.
  std::size_t size = align_up(bytes, kMaxAlign);
  if (size <= next_block_) {
    size = next_block_;
    next_block_ = std::min(next_block_ * 2, kMaxGrowthBlock);
  }
  blocks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
  reserved_ += size;
  Block& block = blocks_.back();
  VELTRIN_POISON(block.data.get(), size);
  offset_ = bytes;
  used_ += bytes;
  VELTRIN_UNPOISON(block.data.get(), bytes);
  return block.data.get();
}

void BumpRegion::reset() {
  if (blocks_.size() > 1) {
    for (auto it = blocks_.begin(); it + 1 != blocks_.end(); ++it) {
      VELTRIN_UNPOISON(it->data.get(), it->size);
      reserved_ -= it->size;
    }
    blocks_.erase(blocks_.begin(), blocks_.end() - 1);
  }
  if (!blocks_.empty()) VELTRIN_POISON(blocks_.back().data.get(), blocks_.back().size);
  offset_ = 0;
  used_ = 0;
}

}  // namespace veltrin
