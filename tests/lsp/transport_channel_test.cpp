/*
 * Checks the channel made by make_channel. Copies of a Sender feed one queue that a single
 * Receiver reads. The receiver sees a disconnect only once every sender handle is closed, moved
 * out or replaced; senders see one once the receiver closes. recv blocks and returns nullopt on
 * disconnect after the queue drains, recv_for tells a timeout from a disconnect, and a capacity
 * argument bounds the queue so that send waits for room.
 */
#include "lsp/transport/channel.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace trovik::lsp {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ReceiverDrainsQueueThenSeesCloseWhenAllSendersAreGone) {
  auto [sender, receiver] = make_channel<int>();
  Sender<int> second = sender;
  ASSERT_TRUE(sender.send(1));
  ASSERT_TRUE(second.send(2));
  sender.close();
  ASSERT_TRUE(second.send(3));  // one sender left: still open
  second.close();

  EXPECT_EQ(receiver.recv(), 1);
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_EQ(receiver.recv(), 3);
  // Queued values outlive the senders closing; nullopt comes only after all three are drained.
  EXPECT_EQ(receiver.recv(), std::nullopt);
  EXPECT_EQ(receiver.recv_for(1ms).error(), RecvTimeoutError::disconnected);
}

TEST(Channel, SendAfterReceiverIsGoneFailsAndHandsTheValueBack) {
  auto [sender, receiver] = make_channel<std::string>();
  receiver.close();
  auto result = sender.send("payload");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().value, "payload");
  EXPECT_EQ(result.error().message(), "sending on a disconnected channel");
}

TEST(Channel, MovedFromSenderDoesNotKeepTheChannelOpen) {
  auto [sender, receiver] = make_channel<int>();
  // Moving leaves sender empty, so only moved holds the channel open.
  Sender<int> moved = std::move(sender);
  moved = Sender<int>();  // assigning over the last sender releases it
  EXPECT_EQ(receiver.recv(), std::nullopt);
}

TEST(Channel, RecvForTimesOutWhileSendersAreAlive) {
  auto [sender, receiver] = make_channel<int>();
  EXPECT_EQ(receiver.recv_for(5ms).error(), RecvTimeoutError::timeout);
  ASSERT_TRUE(sender.send(7));
  EXPECT_EQ(receiver.recv_for(5ms).value(), 7);
}

TEST(Channel, BlockingRecvWakesWhenLastSenderLeavesAnotherThread) {
  auto [sender, receiver] = make_channel<int>();
  std::thread producer([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(10ms);
    s.close();
  });
  // The only sender lives in the producer thread, so this recv blocks until the close there wakes
  // it.
  EXPECT_EQ(receiver.recv(), std::nullopt);
  producer.join();
}

TEST(Channel, SenderBlockedOnFullBoundedQueueFailsWhenReceiverLeaves) {
  auto [sender, receiver] = make_channel<int>(1);
  ASSERT_TRUE(sender.send(1));
  std::thread consumer([r = std::move(receiver)]() mutable {
    std::this_thread::sleep_for(10ms);
    r.close();
  });
  EXPECT_FALSE(sender.send(2));  // waits for room, then sees the receiver gone
  consumer.join();
}

TEST(Channel, ManyProducersDeliverEverythingInPerProducerOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 500;
  // A capacity of 8 against 2000 items keeps producers blocking on a full queue while the receiver
  // drains it.
  auto [sender, receiver] = make_channel<std::pair<int, int>>(8);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([s = sender, p]() {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(s.send({p, i}));
    });
  }
  // Each producer holds its own copy. Dropping this one lets recv return nullopt once every
  // producer's copy is gone.
  sender.close();
  std::vector<int> next(kProducers, 0);
  int total = 0;
  while (auto item = receiver.recv()) {
    // Producers may interleave, but each producer's i values must arrive as 0, 1, 2 and so on.
    EXPECT_EQ(item->second, next[item->first]++);
    ++total;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(total, kProducers * kEach);
}

}  // namespace
}  // namespace trovik::lsp
