// The oneTBB side of the page pool, in a file of its own: oneTBB is not built with
// ThreadSanitizer, so under that sanitizer this file is compiled without instrumentation too,
// and the pool states the ordering oneTBB gives (see page_pool.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace veltrin {

class TbbArena {
 public:
  // A oneTBB arena of `concurrency` threads; throws what oneTBB throws when it cannot make one.
  explicit TbbArena(int concurrency);
  ~TbbArena();
  TbbArena(const TbbArena&) = delete;
  TbbArena& operator=(const TbbArena&) = delete;

  // chunk(begin, end) over disjoint runs that cover [0, count), in parallel, one index per task
  // at the finest. An exception from a chunk stops the chunks not yet started and is rethrown
  // here once the running ones have returned.
  void parallel_chunks(std::size_t count,
                       const std::function<void(std::size_t, std::size_t)>& chunk);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace veltrin
