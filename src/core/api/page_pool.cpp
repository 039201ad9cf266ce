#include "core/api/page_pool.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <utility>

namespace veltrin {

struct PagePool::Arena {
  explicit Arena(int concurrency) : arena(concurrency) {}
  tbb::task_arena arena;
};

PagePool::PagePool(std::unique_ptr<Arena> arena, std::size_t threads)
    : arena_(std::move(arena)), threads_(threads) {}
PagePool::PagePool(PagePool&&) noexcept = default;
PagePool& PagePool::operator=(PagePool&&) noexcept = default;
PagePool::~PagePool() = default;

Result<PagePool> PagePool::create(std::size_t threads) {
  const int concurrency = static_cast<int>(std::clamp<std::size_t>(threads, 1, INT_MAX));
  try {
    auto arena = std::make_unique<Arena>(concurrency);
    arena->arena.initialize();
    return PagePool(std::move(arena), static_cast<std::size_t>(concurrency));
  } catch (const std::exception& e) {
    return fail(PdfError::decode(e.what()));
  }
}

Result<void> PagePool::for_each_page(std::size_t count,
                                     const std::function<void(PageArena&, std::size_t)>& work) {
  if (count == 0) return {};
  try {
    arena_->arena.execute([&] {
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                        [&](const tbb::blocked_range<std::size_t>& chunk) {
                          PageArena arena;
                          for (std::size_t i = chunk.begin(); i != chunk.end(); ++i) {
                            arena.reset();
                            work(arena, i);
                          }
                        });
    });
  } catch (const std::exception& e) {
    return fail(PdfError::decode(e.what()));
  }
  return {};
}

}  // namespace veltrin
