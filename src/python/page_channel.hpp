// The hand-off between an asynchronous page stream's pump thread and the event loop: a bounded
// queue of page results. Nothing Python lives here, so whichever thread lets go of it last may
// destroy it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/page_stream.hpp"
#include "core/error/error.hpp"
#include "core/layout/container.hpp"

namespace veltrin::python {

using PageResult = Result<LTPage>;

// What the loop side takes: a page or an error, or the end of the pages.
struct Taken {
  std::optional<PageResult> item;  // absent: the end
};

class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  static constexpr std::size_t kCapacity = 50;

  explicit PageChannel(std::uint64_t id) : id_(id) {}

  std::uint64_t id() const { return id_; }

  // Pump side. Waits while the queue is full; false (the item dropped) once the receiving end is
  // gone. Asks for the loop to be woken when an awaitable waits.
  bool send(PageResult item);
  // The pump has ended: after the queued items the receiver meets the end.
  void close_sender();

  // Loop side. An awaitable starts waiting; true when something can be taken at once.
  bool add_waiter();
  // An awaitable that was cancelled stops waiting without taking anything.
  void drop_waiter();
  // The next item or the end for a waiting awaitable, which then stops waiting; nothing while
  // the queue is empty and the pump still runs.
  std::optional<Taken> take();
  // Nobody will receive any more: queued pages are dropped and the pump stops at its next send.
  void close_receiver();

  // Set after an error, by aclose, when the stream object is freed and at interpreter exit; the
  // pump looks at it once per page.
  std::atomic<bool> cancel{false};
  // Set at the end of the pages, after an error and by aclose; new awaitables then end at once.
  std::atomic<bool> done{false};

 private:
  // The loop is woken by a job on the worker pool, which the pump may not do itself (it never
  // takes the interpreter lock). At most one such job is pending at a time.
  void wake_loop_locked(std::unique_lock<std::mutex>& lock);

  const std::uint64_t id_;
  std::mutex mutex_;
  std::condition_variable not_full_;
  std::deque<PageResult> items_;  // guarded by mutex_
  std::size_t waiting_ = 0;       // awaitables not completed yet; mutex_
  bool closed_ = false;           // the pump has ended; mutex_
  bool receiver_gone_ = false;    // mutex_
  bool wake_pending_ = false;     // a wake-up job is queued; mutex_
};

// Runs on the loop's side when a wake-up job finds the loop to wake: schedules the delivery of
// what the channel holds to the stream's awaitables. Called with the interpreter lock held.
void wake_stream(std::uint64_t id);

// Starts the pump thread over the stream. RuntimeError "failed to spawn thread: {reason}"
// when the system gives none; the stream is then dropped, which cancels it.
void start_pump(PageStream stream, std::shared_ptr<PageChannel> channel);

// Cancels every live stream's pump (interpreter exit).
void cancel_live_channels();

}  // namespace veltrin::python
