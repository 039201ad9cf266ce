// The thread pool of the whole-document calls: pages are processed in parallel, one task per
// page, each work chunk with its own page arena that is reset before every page.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/api/tbb_arena.hpp"
#include "core/error/error.hpp"
#include "core/layout/arena.hpp"

namespace veltrin {

class PagePool {
 public:
  // A pool of `threads` threads (the calling thread among them). A pool the system refuses is
  // a DecodeError with the system's text.
  static Result<PagePool> create(std::size_t threads);

  std::size_t threads() const { return threads_; }

  // Calls work(arena, i) for every i in [0, count), in parallel and in no fixed order; the
  // arena is reset just before each call and is used by one call at a time. Returns when every
  // call has returned; everything the calls wrote is then visible to the caller. An exception
  // escaping a call becomes a DecodeError with its text, and pages not yet started are then
  // not processed.
  Result<void> for_each_page(std::size_t count,
                             const std::function<void(PageArena&, std::size_t)>& work);

  // The same without the chunk arenas, for page work that makes a fresh arena of its own.
  Result<void> for_each(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  Result<void> run_chunks(std::size_t count,
                          const std::function<void(std::size_t, std::size_t)>& chunk);

  PagePool(std::unique_ptr<TbbArena> arena, std::size_t threads)
      : arena_(std::move(arena)), threads_(threads) {}

  std::unique_ptr<TbbArena> arena_;
  std::size_t threads_;
};

}  // namespace veltrin
