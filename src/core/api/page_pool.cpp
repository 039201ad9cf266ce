/*
 * Runs page work over a TbbArena in chunks of indices, and turns any std::exception escaping pool
 * creation or a chunk into a DecodeError with its text.
 */
#include "core/api/page_pool.hpp"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <utility>

namespace veltrin {
Result<PagePool> PagePool::create(std::size_t threads) {
  // Clamped before the int conversion, so 0 gives a one-thread pool and a huge count cannot wrap
  // negative.
  const int concurrency = static_cast<int>(std::clamp<std::size_t>(threads, 1, INT_MAX));
  try {
    return PagePool(std::make_unique<TbbArena>(concurrency),
                    static_cast<std::size_t>(concurrency));
  } catch (const std::exception& e) {
    return fail(PdfError::decode(e.what()));
  }
}

Result<void> PagePool::for_each_page(std::size_t count,
                                     const std::function<void(PageArena&, std::size_t)>& work) {
  return run_chunks(count, [&](std::size_t begin, std::size_t end) {
    // One arena per chunk, not per page: each index in the chunk reuses it, after a reset.
    PageArena arena;
    for (std::size_t i = begin; i != end; ++i) {
      arena.reset();
      work(arena, i);
    }
  });
}

Result<void> PagePool::for_each(std::size_t count,
                                const std::function<void(std::size_t)>& work) {
  return run_chunks(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i != end; ++i) work(i);
  });
}

Result<void> PagePool::run_chunks(std::size_t count,
                                  const std::function<void(std::size_t, std::size_t)>& chunk) {
  // With nothing to run, this succeeds without touching the arena.
  if (count == 0) return {};
  try {
    arena_->parallel_chunks(count, chunk);
  } catch (const std::exception& e) {
    return fail(PdfError::decode(e.what()));
  }
  return {};
}

}  // namespace veltrin
