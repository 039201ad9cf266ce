// A bounded blocking channel between the worker threads of a stream and its one consumer.
// Senders block while the queue is full; closing the receiving end wakes them and makes every
// later send fail, so workers notice that nobody reads any more. The receiver sees the end once
// no sender is left and the queue is empty.
#pragma once

#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace veltrin {

template <typename T>
class BoundedChannel {
 public:
  explicit BoundedChannel(std::size_t capacity) : capacity_(capacity) {
    assert(capacity > 0);
  }

  // False (the item dropped) once the receiver is closed, also when that happens while waiting.
  bool send(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    not_full_.wait(lock, [&] { return !receiver_open_ || queue_.size() < capacity_; });
    if (!receiver_open_) return false;
    queue_.push_back(std::move(item));
    lock.unlock();
    not_empty_.notify_one();
    return true;
  }

  // The oldest item; nothing once no sender is left and the queue is empty.
  std::optional<T> recv() {
    std::unique_lock<std::mutex> lock(mutex_);
    not_empty_.wait(lock, [&] { return !queue_.empty() || senders_ == 0; });
    if (queue_.empty()) return std::nullopt;
    T item = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    not_full_.notify_one();
    return item;
  }

  void add_sender() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++senders_;
  }

  void remove_sender() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      assert(senders_ > 0);
      --senders_;
      if (senders_ != 0) return;
    }
    not_empty_.notify_all();
  }

  // Drops what is still queued (outside the lock: items may be large) and fails every send.
  void close_receiver() {
    std::deque<T> dropped;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      receiver_open_ = false;
      dropped.swap(queue_);
    }
    not_full_.notify_all();
  }

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<T> queue_;
  std::size_t senders_ = 0;
  bool receiver_open_ = true;
};

// A sending end; every copy counts as one sender until it is destroyed.
template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<BoundedChannel<T>> channel) : channel_(std::move(channel)) {
    channel_->add_sender();
  }
  Sender(const Sender& other) : channel_(other.channel_) {
    if (channel_) channel_->add_sender();
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender&) = delete;
  Sender& operator=(Sender&&) = delete;
  ~Sender() {
    if (channel_) channel_->remove_sender();
  }

  bool send(T item) const { return channel_->send(std::move(item)); }

 private:
  std::shared_ptr<BoundedChannel<T>> channel_;
};

// The one receiving end; destroying it closes the channel for the senders.
template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<BoundedChannel<T>> channel) : channel_(std::move(channel)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      channel_ = std::move(other.channel_);
    }
    return *this;
  }
  ~Receiver() { close(); }

  std::optional<T> recv() const { return channel_->recv(); }

 private:
  void close() {
    if (channel_) channel_->close_receiver();
    channel_.reset();
  }

  std::shared_ptr<BoundedChannel<T>> channel_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto channel = std::make_shared<BoundedChannel<T>>(capacity);
  return {Sender<T>(channel), Receiver<T>(channel)};
}

}  // namespace veltrin
