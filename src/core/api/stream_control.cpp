#include "core/api/stream_control.hpp"

#include <algorithm>

namespace veltrin {

bool StreamControl::wait_for_turn(std::size_t position) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled() || position > abandoned_at_.load(std::memory_order_relaxed)) return false;
    // handed_out_ + window_ cannot overflow: handed_out_ counts positions of an in-memory list.
    if (position < handed_out_ + window_) return true;
    turn_.wait(lock);
  }
}

void StreamControl::advance() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++handed_out_;
  }
  turn_.notify_all();
}

void StreamControl::cancel() {
  {
    // Set under the lock, so that a worker between its check and its wait cannot miss it.
    const std::lock_guard<std::mutex> lock(mutex_);
    cancel_.store(true, std::memory_order_relaxed);
  }
  turn_.notify_all();
}

void StreamControl::abandon(std::size_t position) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t current = abandoned_at_.load(std::memory_order_relaxed);
    abandoned_at_.store(std::min(current, position), std::memory_order_relaxed);
  }
  turn_.notify_all();
}

}  // namespace veltrin
