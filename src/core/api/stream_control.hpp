// What the consumer of a stream and its workers share besides the channel: the counter that
// hands out positions of the page order, the cancel flag, and the claim window that keeps the
// workers from running more than a channel's worth of pages ahead of the consumer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>

namespace veltrin {

// Results that may wait in a stream's channel, and positions a worker may start ahead of the
// consumer: pages are claimed only below (pages handed to the consumer) + this, so what waits in
// the channel and the reorder buffer together never exceeds it, however slow the consumer or an
// early page.
inline constexpr std::size_t kStreamWindow = 50;

class StreamControl {
 public:
  explicit StreamControl(std::size_t window = kStreamWindow) : window_(window) {}

  // The next position of the page order; each is handed out once.
  std::size_t take_position() { return next_position_.fetch_add(1, std::memory_order_relaxed); }

  // A worker that has taken `position` waits here until the consumer is close enough. False
  // when the worker should stop instead: the stream was cancelled, or a position before this
  // one was abandoned, so this one can never be yielded.
  bool wait_for_turn(std::size_t position);

  // The consumer has handed out one more result: workers waiting for the window move on.
  void advance();

  // Stops the workers at their next check and wakes those waiting for the window.
  void cancel();
  bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

  // A worker ended while holding `position` without sending its result. No position after it
  // can be yielded any more, so no worker takes a new one; positions before it are still
  // finished, so the consumer gets every page up to the gap and then learns of the gap.
  void abandon(std::size_t position);

  // Cancelled or abandoned: no new position may be taken.
  bool stopped() const {
    return cancelled() ||
           abandoned_at_.load(std::memory_order_relaxed) != std::numeric_limits<std::size_t>::max();
  }

 private:
  const std::size_t window_;
  std::atomic<std::size_t> next_position_ = 0;
  std::atomic<bool> cancel_ = false;
  std::atomic<std::size_t> abandoned_at_ = std::numeric_limits<std::size_t>::max();
  std::mutex mutex_;
  std::condition_variable turn_;
  std::size_t handed_out_ = 0;  // guarded by mutex_
};

}  // namespace veltrin
