#include "python/worker_pool.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "core/api/detached_thread.hpp"

namespace veltrin::python {

namespace {

// Two threads: the jobs are short, and a second one keeps a job that waits for the interpreter
// lock from holding up the others.
constexpr std::size_t kPoolThreads = 2;

// The threads are never joined and may still run while the process exits, so the pool is never
// destroyed.
struct Pool {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::move_only_function<void()>> jobs;  // guarded by mutex
  std::size_t threads = 0;                 // guarded by mutex
};

Pool& pool() {
  static auto* p = new Pool;
  return *p;
}

void run_jobs(Pool& p) {
  for (;;) {
    std::move_only_function<void()> job;
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      p.ready.wait(lock, [&] { return !p.jobs.empty(); });
      job = std::move(p.jobs.front());
      p.jobs.pop_front();
    }
    job();
  }
}

}  // namespace

void ensure_worker_pool() {
  Pool& p = pool();
  const std::lock_guard<std::mutex> lock(p.mutex);
  while (p.threads < kPoolThreads) {
    std::string failure;
    try {
      const std::error_code error = start_detached_thread([&p] { run_jobs(p); });
      if (!error) {
        ++p.threads;
        continue;
      }
      failure = error.message();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // One thread is enough to run every job.
    if (p.threads > 0) return;
    throw std::runtime_error("failed to spawn thread: " + failure);
  }
}

void post_job(std::move_only_function<void()> job) {
  ensure_worker_pool();
  Pool& p = pool();
  {
    const std::lock_guard<std::mutex> lock(p.mutex);
    p.jobs.push_back(std::move(job));
  }
  p.ready.notify_one();
}

}  // namespace veltrin::python
