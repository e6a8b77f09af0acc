/*
 * Checks that actions posted to the activity run on one UI thread, in order for each poster, and
 * at once when posted from that thread. Both tests wait for a known number of Recorder entries
 * before reading them.
 */
#include "ads/android/AndroidBridge.h"
#include "tests/ads/AdsTestSupport.h"

#include <gtest/gtest.h>

namespace ta::ads::test {
namespace {

TEST(AndroidBridge, ActionsRunInOrderOnTheOneUiThread) {
    // Declared before the bridge so that it is destroyed later, as the actions refer to it.
    Recorder calls;
    android::AndroidBridge bridge;
    android::Activity& activity = bridge.CurrentActivity();
    EXPECT_EQ(&activity, &bridge.CurrentActivity());
    EXPECT_FALSE(activity.IsUiThread());

    // Two posting threads: each one's actions keep their order; all run on the UI thread.
    auto post = [&](const std::string& who) {
        for (int i = 0; i < 50; ++i)
            activity.RunOnUiThread([&calls, who, i] { calls.Add(who + std::to_string(i)); });
    };
    std::thread other(post, "b");
    post("a");
    other.join();
    ASSERT_TRUE(calls.WaitFor(100));
    EXPECT_TRUE(calls.AllOn(activity.UiThreadId()));
    EXPECT_NE(activity.UiThreadId(), std::this_thread::get_id());
    int nextA = 0, nextB = 0;
    for (const std::string& name : calls.Names()) {
        // "b7" is checked as "7" against nextB, so the two threads may interleave freely.
        int& next = name[0] == 'a' ? nextA : nextB;
        EXPECT_EQ(name.substr(1), std::to_string(next++));
    }
}

TEST(AndroidBridge, FromTheUiThreadAnActionRunsAtOnce) {
    Recorder calls;
    android::AndroidBridge bridge;
    android::Activity& activity = bridge.CurrentActivity();
    activity.RunOnUiThread([&] {
        calls.Add(activity.IsUiThread() ? "outer on ui" : "outer elsewhere");
        // Were this queued instead, "inner" would come after "outer done".
        activity.RunOnUiThread([&] { calls.Add("inner"); });
        calls.Add("outer done");
    });
    ASSERT_TRUE(calls.WaitFor(3));
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{"outer on ui", "inner", "outer done"}));
}

}  // namespace
}  // namespace ta::ads::test
