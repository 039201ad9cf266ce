// A thread that nobody joins, started detached: a thread detached by another one after it
// started may already be ending and freeing its own control block while the detaching thread
// still reads it.
#pragma once

#include <functional>
#include <system_error>

namespace veltrin {

// Runs `body` on a new detached thread, with the default stack size, and destroys it on that
// thread once it returns. When the system refuses the thread, the error (its message is the
// system's text) and `body` is destroyed unrun before this returns. `body` must not let an
// exception out. Throws std::bad_alloc when `body` cannot be moved to the heap.
[[nodiscard]] std::error_code start_detached_thread(std::move_only_function<void()> body);

}  // namespace veltrin
