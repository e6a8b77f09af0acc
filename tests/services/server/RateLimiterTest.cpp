/*
 * Checks a token bucket kept for each key. Take returns nothing when the call is allowed and the
 * time to wait when it is not. The time is passed in, so refilling, the cap and a clock running
 * backwards are tested without waiting.
 */
#include "services/server/RateLimiter.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

using std::chrono::milliseconds;

const TimePoint t0 = TimePoint{} + std::chrono::hours(1000);

TEST(RateLimiter, AllowsABurstThenAsksToWaitForTheNextToken) {
    RateLimiter limiter({.perSecond = 2, .burst = 3});
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(limiter.Take("p", t0)) << i;
    const auto wait = limiter.Take("p", t0);
    ASSERT_TRUE(wait);
    // At 2 tokens per second one token takes 500 ms. At 499 ms only 0.998 of it is there, so the
    // call is still refused.
    EXPECT_EQ(*wait, milliseconds(500));
    EXPECT_TRUE(limiter.Take("p", t0 + milliseconds(499)));
    EXPECT_FALSE(limiter.Take("p", t0 + milliseconds(1000)));
    EXPECT_FALSE(limiter.Take("q", t0)) << "each key has its own bucket";
}

TEST(RateLimiter, RefillsNoMoreThanTheBurst) {
    RateLimiter limiter({.perSecond = 10, .burst = 2});
    limiter.Take("p", t0);
    // An hour at 10 per second would bring 36,000 tokens; the cap leaves 2, so the third call is
    // refused.
    const TimePoint later = t0 + std::chrono::hours(1);
    EXPECT_FALSE(limiter.Take("p", later));
    EXPECT_FALSE(limiter.Take("p", later));
    EXPECT_TRUE(limiter.Take("p", later));
}

TEST(RateLimiter, AClockThatStepsBackGrantsNothingExtra) {
    RateLimiter limiter({.perSecond = 1, .burst = 1});
    EXPECT_FALSE(limiter.Take("p", t0));
    // The earlier time must not become the new starting point of the refill. If it did, the call
    // at 900 ms would be credited with 10.9 s and pass.
    EXPECT_TRUE(limiter.Take("p", t0 - std::chrono::seconds(10)));
    EXPECT_TRUE(limiter.Take("p", t0 + milliseconds(900)));
    EXPECT_FALSE(limiter.Take("p", t0 + milliseconds(1000)));
}

TEST(RateLimiter, ForgetsIdleKeysSoMemoryStaysBounded) {
    RateLimiter limiter({.perSecond = 1, .burst = 1});
    // Keys come one second apart, by which time the previous bucket is full again and can be
    // forgotten without changing an answer. The bound of 1100 leaves room for clearing in batches.
    for (int i = 0; i < 5000; ++i) limiter.Take("k" + std::to_string(i), t0 + std::chrono::seconds(i));
    EXPECT_LT(limiter.TrackedKeys(), 1100u);
}

}  // namespace
}  // namespace ta::services
