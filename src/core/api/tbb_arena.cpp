#include "core/api/tbb_arena.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#if defined(VELTRIN_TSAN_ANNOTATIONS)
#include <sanitizer/tsan_interface.h>
#endif

namespace veltrin {
namespace {

// oneTBB hands tasks between threads in code that ThreadSanitizer does not see, so the ordering
// it guarantees (the caller's writes before every chunk, every chunk's writes before the
// caller goes on) is stated to the sanitizer here, on two addresses of the call.
#if defined(VELTRIN_TSAN_ANNOTATIONS)
void happens_before(const void* token) { __tsan_release(const_cast<void*>(token)); }
void happens_after(const void* token) { __tsan_acquire(const_cast<void*>(token)); }
#else
void happens_before(const void* /*token*/) {}
void happens_after(const void* /*token*/) {}
#endif

// Publishes a chunk's writes however the chunk ends.
struct ChunkDone {
  const void* token;
  ~ChunkDone() { happens_before(token); }
};

// Taken however the call ends, exception included.
struct CallDone {
  const void* token;
  ~CallDone() { happens_after(token); }
};

}  // namespace

struct TbbArena::Impl {
  explicit Impl(int concurrency) : arena(concurrency) {}
  tbb::task_arena arena;
};

TbbArena::TbbArena(int concurrency) : impl_(std::make_unique<Impl>(concurrency)) {
  impl_->arena.initialize();
}

TbbArena::~TbbArena() = default;

void TbbArena::parallel_chunks(std::size_t count,
                               const std::function<void(std::size_t, std::size_t)>& chunk) {
  const char started = 0;
  const char finished = 0;
  happens_before(&started);
  const CallDone call_done{&finished};
  impl_->arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                        happens_after(&started);
                        const ChunkDone chunk_done{&finished};
                        chunk(range.begin(), range.end());
                      });
  });
}

}  // namespace veltrin
