// The module's own small pool of threads for the asynchronous streams: it runs short jobs that
// hand results to an event loop (take the interpreter lock, schedule a callback, let go). A job
// never waits for a page, so a few threads serve any number of streams.
#pragma once

#include <functional>

namespace veltrin::python {

// Starts the pool's threads when they are not running yet. RuntimeError "failed to spawn
// thread: {reason}" when the system gives none.
void ensure_worker_pool();

// Queues a job, starting the pool first if needed (raising as ensure_worker_pool does). Jobs run
// in the order queued, without the interpreter lock; a job must not let an exception out. A job
// takes the lock only through AttachedThread.
void post_job(std::move_only_function<void()> job);

}  // namespace veltrin::python
