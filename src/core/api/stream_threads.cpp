#include "core/api/stream_threads.hpp"

#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/api/detached_thread.hpp"
#include "core/api/stream_hooks.hpp"

namespace veltrin {
namespace {

using Loop = std::function<void()>;

void enter(const std::shared_ptr<StreamProbe>& probe) {
  if (probe) probe->live_threads.fetch_add(1);
}

void leave(const std::shared_ptr<StreamProbe>& probe) {
  if (probe) probe->live_threads.fetch_sub(1);
}

// Counts a thread out when destroyed; declared first in a thread's body, so that everything
// the thread holds is released before it counts as gone.
struct LiveThread {
  explicit LiveThread(std::shared_ptr<StreamProbe> p) : probe(std::move(p)) {}
  LiveThread(const LiveThread&) = delete;
  LiveThread& operator=(const LiveThread&) = delete;
  ~LiveThread() { leave(probe); }
  std::shared_ptr<StreamProbe> probe;
};

void run_producer(std::size_t workers, std::unique_ptr<Loop> loop,
                  std::shared_ptr<StreamProbe> probe) {
  const LiveThread live(std::move(probe));
  {
    std::vector<std::thread> threads;
    try {
      threads.reserve(workers);
      for (std::size_t i = 1; i < workers; ++i) {
        enter(live.probe);
        try {
          threads.emplace_back([&loop, probe = live.probe]() mutable {
            const LiveThread worker(std::move(probe));
            (*loop)();
          });
        } catch (...) {
          leave(live.probe);
          throw;
        }
      }
    } catch (...) {
      // The system gives no more threads: the ones that started, and this one, share the pages.
    }
    (*loop)();
    for (std::thread& thread : threads) thread.join();
  }
  loop.reset();
}

}  // namespace

Result<void> start_producer(std::size_t workers, std::function<void()> loop,
                            std::shared_ptr<StreamProbe> probe) {
  enter(probe);
  std::string failure;
  try {
    auto owned = std::make_unique<Loop>(std::move(loop));
    const std::error_code error =
        start_detached_thread([workers, owned = std::move(owned), probe]() mutable {
          run_producer(workers, std::move(owned), std::move(probe));
        });
    if (!error) return {};
    failure = error.message();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  leave(probe);
  return fail(PdfError::decode(std::move(failure)));
}

}  // namespace veltrin
