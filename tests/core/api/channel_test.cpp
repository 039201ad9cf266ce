// The streams' channel: a full channel holds its senders back, a closed receiver fails them
// (also one already waiting), and the receiver sees the end only once every sender is gone and
// the queue is drained.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "core/api/channel.hpp"
#include "stream_support.hpp"

namespace veltrin::testing {
namespace {

TEST(Channel, AFullChannelHoldsItsSenderUntilTheReceiverTakesOne) {
  auto [tx, rx] = make_channel<int>(2);
  std::atomic<int> sent = 0;
  std::thread sender([&, tx = Sender<int>(tx)] {
    for (int i = 0; i < 3; ++i) {
      if (tx.send(i)) ++sent;
    }
  });
  ASSERT_TRUE(eventually([&] { return sent.load() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sent.load(), 2);
  EXPECT_EQ(rx.recv(), 0);
  ASSERT_TRUE(eventually([&] { return sent.load() == 3; }));
  sender.join();
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, ClosingTheReceiverFailsWaitingAndLaterSends) {
  std::optional<Receiver<int>> rx;
  std::atomic<int> refused = 0;
  std::thread sender;
  {
    auto [tx, receiver] = make_channel<int>(1);
    rx.emplace(std::move(receiver));
    ASSERT_TRUE(tx.send(1));
    sender = std::thread([&refused, tx = Sender<int>(tx)] {
      if (!tx.send(2)) ++refused;  // waits: the channel is full
      if (!tx.send(3)) ++refused;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(refused.load(), 0);
  rx.reset();
  sender.join();
  EXPECT_EQ(refused.load(), 2);
}

TEST(Channel, TheEndComesAfterTheLastSenderAndTheLastItem) {
  auto [tx, rx] = make_channel<int>(4);
  std::optional<Sender<int>> second(std::in_place, tx);
  ASSERT_TRUE(tx.send(1));
  ASSERT_TRUE(second->send(2));
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(second->send(3));
    second.reset();
  });
  EXPECT_EQ(rx.recv(), 3);  // waits for it: a sender is still alive
  EXPECT_EQ(rx.recv(), std::nullopt);
  late.join();
}

}  // namespace
}  // namespace veltrin::testing
