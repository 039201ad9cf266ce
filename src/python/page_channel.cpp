/*
 * Moves pages from a core PageStream to the event loop through a bounded PageChannel. start_pump
 * runs the stream on a detached thread that sends each result, blocking while kCapacity items are
 * queued; it stops after an error, on cancel or when the receiver is gone, and then closes the
 * sender. The loop side registers waiters, takes items and may close the receiver. While an
 * awaitable waits, a new item or the close posts at most one worker-pool job, which attaches to
 * the interpreter and calls wake_stream. A process-wide list of weak channel pointers lets
 * cancel_live_channels stop every pump.
 */
#include "python/page_channel.hpp"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/api/detached_thread.hpp"
#include "python/attach.hpp"
#include "python/worker_pool.hpp"

namespace veltrin::python {

namespace {

// Every channel whose pump may still run, for the exit hook. Never destroyed: pumps may outlive
// the static destructors.
struct LiveChannels {
  std::mutex mutex;
  // Weak pointers, so the list never keeps a channel alive; expired entries are pruned on each
  // add.
  std::vector<std::weak_ptr<PageChannel>> channels;
};

LiveChannels& live_channels() {
  static auto* live = new LiveChannels;
  return *live;
}

void add_live_channel(const std::shared_ptr<PageChannel>& channel) {
  LiveChannels& live = live_channels();
  const std::lock_guard<std::mutex> lock(live.mutex);
  std::erase_if(live.channels, [](const std::weak_ptr<PageChannel>& c) { return c.expired(); });
  live.channels.push_back(channel);
}

void run_pump(PageStream& stream, PageChannel& channel) {
  while (std::optional<PageResult> item = stream.next()) {
    // Checked after next() returns, so a page finished after cancellation is dropped unsent.
    if (channel.cancel.load(std::memory_order_relaxed)) return;
    // Read before the item is moved into send; an error is still delivered, and then the pump
    // ends.
    const bool failed = !item->has_value();
    if (!channel.send(std::move(*item)) || failed) return;
  }
}

}  // namespace

bool PageChannel::send(PageResult item) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Also wakes when the receiver goes, so a pump blocked on a full queue can return false.
  not_full_.wait(lock, [&] { return receiver_gone_ || items_.size() < kCapacity; });
  if (receiver_gone_) return false;
  items_.push_back(std::move(item));
  wake_loop_locked(lock);
  return true;
}

void PageChannel::close_sender() {
  std::unique_lock<std::mutex> lock(mutex_);
  closed_ = true;
  wake_loop_locked(lock);
}

void PageChannel::wake_loop_locked(std::unique_lock<std::mutex>& lock) {
  if (waiting_ == 0 || wake_pending_) return;
  wake_pending_ = true;
  // The lock is released before posting, and the job takes the mutex again itself.
  lock.unlock();
  try {
    post_job([channel = shared_from_this()] {
      {
        // Cleared before the loop is asked: whatever comes after this asks again.
        const std::lock_guard<std::mutex> relock(channel->mutex_);
        channel->wake_pending_ = false;
      }
      // If the thread cannot attach to the interpreter, this wake-up is skipped.
      const AttachedThread attached;
      if (!attached.ok()) return;
      try {
        wake_stream(channel->id());
      } catch (py::error_already_set& e) {
        e.discard_as_unraisable("waking the event loop of an asynchronous page stream");
      } catch (const std::exception&) {
        // Nothing to hand the error to; the awaitables are woken again by the next item.
      }
    });
  } catch (const std::exception&) {
    // A failed post resets the flag, so the next send or close_sender can post again.
    const std::lock_guard<std::mutex> relock(mutex_);
    wake_pending_ = false;
  }
}

bool PageChannel::add_waiter() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++waiting_;
  // True lets the awaitable finish at once instead of waiting for a wake-up.
  return !items_.empty() || closed_;
}

void PageChannel::drop_waiter() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ > 0) --waiting_;
}

std::optional<Taken> PageChannel::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (items_.empty()) {
    // Once closed and empty, each call returns the end and counts off one waiter, so every waiting
    // awaitable gets the end.
    if (!closed_) return std::nullopt;
    if (waiting_ > 0) --waiting_;
    return Taken{};
  }
  Taken out{std::move(items_.front())};
  items_.pop_front();
  if (waiting_ > 0) --waiting_;
  lock.unlock();
  // Called after unlocking; the one freed slot wakes a pump blocked in send.
  not_full_.notify_one();
  return out;
}

void PageChannel::close_receiver() {
  std::deque<PageResult> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    receiver_gone_ = true;
    // The queued results are swapped out so they are destroyed after the mutex is released.
    dropped.swap(items_);
  }
  not_full_.notify_all();
}

void start_pump(PageStream stream, std::shared_ptr<PageChannel> channel) {
  add_live_channel(channel);
  // Owned through a pointer so the thread can destroy the stream before close_sender.
  auto owned = std::make_unique<PageStream>(std::move(stream));
  const std::error_code error =
      start_detached_thread([owned = std::move(owned), channel]() mutable {
        run_pump(*owned, *channel);
        // The core stream goes first, which stops its workers; then the receiver meets the end.
        owned.reset();
        channel->close_sender();
      });
  // On failure the lambda, and with it the stream, is destroyed; the channel stays listed only as
  // a weak pointer.
  if (error) throw std::runtime_error(std::string("failed to spawn thread: ") + error.message());
}

void cancel_live_channels() {
  LiveChannels& live = live_channels();
  const std::lock_guard<std::mutex> lock(live.mutex);
  for (const std::weak_ptr<PageChannel>& weak : live.channels) {
    if (std::shared_ptr<PageChannel> channel = weak.lock()) {
      // Sets both flags and closes the receiver so a pump blocked in send returns; the list is
      // then emptied.
      channel->cancel.store(true, std::memory_order_relaxed);
      channel->done.store(true, std::memory_order_relaxed);
      channel->close_receiver();
    }
  }
  live.channels.clear();
}

}  // namespace veltrin::python
