// Threads nobody joins: each starts detached, and the body runs on a thread of its own and is
// destroyed there once it has run, also when many such threads start and end at once.
#include "core/api/detached_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace veltrin::testing {
namespace {

// What the bodies report; shared by the test and every body, so it outlives the last thread.
struct Tally {
  std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t destroyed = 0;  // guarded by mutex
  // Bodies destroyed after they ran, on the thread they ran on, which was not the caller's.
  std::size_t finished_on_their_thread = 0;  // guarded by mutex

  // Whether `count` bodies were destroyed within a few seconds.
  bool wait_destroyed(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return destroyed >= count; });
  }
};

// Held by a body, so that its destruction is the body's.
class Ticket {
 public:
  explicit Ticket(std::shared_ptr<Tally> tally) : tally_(std::move(tally)) {}
  Ticket(Ticket&&) = default;
  Ticket& operator=(Ticket&&) = delete;
  ~Ticket() {
    if (!tally_) return;  // moved from
    const std::lock_guard<std::mutex> lock(tally_->mutex);
    ++tally_->destroyed;
    if (ran_on_ == std::this_thread::get_id() && ran_on_ != tally_->caller) {
      ++tally_->finished_on_their_thread;
    }
    tally_->changed.notify_all();
  }

  void run() { ran_on_ = std::this_thread::get_id(); }

 private:
  std::shared_ptr<Tally> tally_;
  std::thread::id ran_on_;
};

std::error_code start_ticket(const std::shared_ptr<Tally>& tally) {
  return start_detached_thread([ticket = Ticket(tally)]() mutable { ticket.run(); });
}

TEST(DetachedThread, TheBodyRunsAndIsDestroyedOnItsOwnThreadAfterwards) {
  const auto tally = std::make_shared<Tally>();
  ASSERT_FALSE(start_ticket(tally));
  ASSERT_TRUE(tally->wait_destroyed(1));
  const std::lock_guard<std::mutex> lock(tally->mutex);
  EXPECT_EQ(tally->destroyed, 1u);
  EXPECT_EQ(tally->finished_on_their_thread, 1u);
}

// A thread left joinable would hold its stack and control block until the process ends, since
// nobody joins it.
TEST(DetachedThread, TheThreadIsDetachedFromItsStart) {
  std::promise<int> reported;
  std::future<int> state = reported.get_future();
  ASSERT_FALSE(start_detached_thread([reported = std::move(reported)]() mutable {
    int detach_state = -1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      if (pthread_attr_getdetachstate(&attr, &detach_state) != 0) detach_state = -1;
      pthread_attr_destroy(&attr);
    }
    reported.set_value(detach_state);
  }));
  ASSERT_EQ(state.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(state.get(), PTHREAD_CREATE_DETACHED);
}

TEST(DetachedThread, ManyShortThreadsStartedFromSeveralThreadsAtOnceAllFinish) {
  constexpr std::size_t kStarters = 4;
  constexpr std::size_t kPerStarter = 1000;
  const auto tally = std::make_shared<Tally>();
  std::vector<std::size_t> refused(kStarters, 0);
  std::vector<std::thread> starters;
  for (std::size_t s = 0; s < kStarters; ++s) {
    starters.emplace_back([&tally, &refused, s] {
      for (std::size_t i = 0; i < kPerStarter; ++i) {
        if (start_ticket(tally)) ++refused[s];
      }
    });
  }
  for (std::thread& starter : starters) starter.join();
  for (std::size_t s = 0; s < kStarters; ++s) EXPECT_EQ(refused[s], 0u) << "starter " << s;
  ASSERT_TRUE(tally->wait_destroyed(kStarters * kPerStarter));
  const std::lock_guard<std::mutex> lock(tally->mutex);
  EXPECT_EQ(tally->finished_on_their_thread, kStarters * kPerStarter);
}

}  // namespace
}  // namespace veltrin::testing
