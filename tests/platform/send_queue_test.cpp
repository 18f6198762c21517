/*
 * Checks the handover between a thread that sends a message and blocks, and the thread that serves
 * the queue. Both tests wait until the message is queued, then release the sender, one by serving
 * and one by closing.
 */
#include "platform/loop_core.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace mc {
namespace {

TEST(SendQueueTest, ServeDeliversOnTheServingThreadAndReleasesTheSender) {
    SendQueue queue;
    std::promise<void> queued;
    // The callback signals that the message is queued; without that wait, Serve could run first
    // and find nothing.
    std::thread sender([&] { queue.SendAndWait({7, 1, 2, 3}, [&] { queued.set_value(); }); });
    queued.get_future().wait();
    std::vector<WindowId> delivered;
    EXPECT_TRUE(queue.Serve([&](const LoopMessage& m) {
        EXPECT_NE(std::this_thread::get_id(), sender.get_id());
        delivered.push_back(m.target);
    }));
    sender.join();
    EXPECT_EQ(delivered, (std::vector<WindowId>{7}));
    // The first Serve took the message, so this one returns false and calls no handler.
    EXPECT_FALSE(queue.Serve([](const LoopMessage&) { ADD_FAILURE() << "nothing was waiting"; }));
}

TEST(SendQueueTest, CloseReleasesBlockedSendersAndTurnsLaterOnesAway) {
    SendQueue queue;
    std::promise<void> queued;
    std::thread sender([&] { queue.SendAndWait({1, 1, 0, 0}, [&] { queued.set_value(); }); });
    queued.get_future().wait();
    queue.Close();  // returns only once the sender has left
    sender.join();
    queue.SendAndWait({1, 1, 0, 0}, [] { ADD_FAILURE() << "a closed queue takes nothing"; });
    EXPECT_FALSE(queue.Serve([](const LoopMessage&) { ADD_FAILURE() << "delivered after close"; }));
}

}  // namespace
}  // namespace mc
