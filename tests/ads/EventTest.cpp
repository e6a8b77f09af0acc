#include "ads/common/Event.h"
#include "tests/ads/AdsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace ta::ads::test {
namespace {

using namespace std::chrono_literals;

// A handler that holds a raise on its thread until the test lets it go.
struct Gate {
    std::promise<void> entered;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> once = false;
    void Hold() {
        if (once.exchange(true)) return;
        entered.set_value();
        opened.wait_for(waitLimit);
    }
};

// A subscriber that unsubscribes and then frees what its handler uses must never be called after that,
// even by a raise on an SDK thread that had already begun.
TEST(Event, NoHandlerRunsOnceItsUnsubscribeHasReturned) {
    Event<int> event;
    Gate gate;
    auto entered = gate.entered.get_future();
    std::atomic<int> laterCalls = 0;
    event.Subscribe([&](int) { gate.Hold(); });
    const SubscriptionId later = event.Subscribe([&](int) { ++laterCalls; });
    std::thread sdk([&] { event.Raise(1); });
    ASSERT_EQ(entered.wait_for(waitLimit), std::future_status::ready);
    event.Unsubscribe(later);
    gate.open.set_value();
    sdk.join();
    EXPECT_EQ(laterCalls, 0) << "called by the raise that was under way when it unsubscribed";
}

TEST(Event, UnsubscribeWaitsForACallUnderWayOnAnotherThreadButNotForItsOwn) {
    Event<int> event;
    Gate gate;
    auto entered = gate.entered.get_future();
    const SubscriptionId held = event.Subscribe([&](int) { gate.Hold(); });
    std::thread sdk([&] { event.Raise(1); });
    ASSERT_EQ(entered.wait_for(waitLimit), std::future_status::ready);
    std::atomic<bool> returned = false;
    std::thread game([&] {
        event.Unsubscribe(held);
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned) << "returned while the handler was still running";
    gate.open.set_value();
    sdk.join();
    game.join();
    EXPECT_TRUE(returned);

    // A handler that unsubscribes itself goes on to its end, and is not called again.
    int calls = 0;
    SubscriptionId self = 0;
    self = event.Subscribe([&](int) {
        ++calls;
        event.Unsubscribe(self);
    });
    event.Raise(2);
    event.Raise(3);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ta::ads::test
