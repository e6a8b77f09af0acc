/*
 * Drives the mobile ads SDK from the main thread through initialisation, loading, showing, closing
 * and teardown, and checks which callbacks come back, in what order and on which thread. A typical
 * test loads with LoadInterstitial or LoadRewarded, which block until the answer or a time limit,
 * attaches a Recorder, then calls Show. Recorder counts are cumulative, so a WaitFor names the
 * total so far and has to succeed before the test reads what the SDK thread changed. The recorders
 * are declared ahead of the SDK and so destroyed after it, because callbacks write to them by
 * reference.
 */
#include "tests/ads/MobileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ta::ads::test {
namespace {

using mobile::AdErrorCode;
using mobile::MobileAds;
using mobile::MobileAdsSettings;
using Names = std::vector<std::string>;

TEST(MobileAdsInit, EachCallIsAnsweredOnTheSdkThreadAfterItReturns) {
    Recorder calls;
    MobileAds sdk(InstantMobile());
    sdk.Initialize([&] { calls.Add("init"); });
    sdk.Initialize([&] { calls.Add("init"); });
    // Two requests must give two answers: a repeated Initialize is neither merged with the first
    // nor ignored.
    ASSERT_TRUE(calls.WaitFor(2));
    EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
    EXPECT_NE(sdk.SdkThreadId(), std::this_thread::get_id());
}

TEST(MobileAdsInit, NeverCompletingLeavesTheCallbackUncalledWhileLoadsStillServe) {
    MobileAdsSettings settings = InstantMobile();
    // Only the initialisation is held back; the load delay stays zero, so the load below can still
    // be answered.
    settings.init = mobile::InitOutcome::never;
    MobileAds sdk(settings);
    std::atomic<bool> initialised = false;
    sdk.Initialize([&] { initialised = true; });
    // The load is answered after anything due as early, so a completion would have come by now.
    EXPECT_NE(LoadInterstitial(sdk).ad, nullptr);
    EXPECT_FALSE(initialised);
}

TEST(MobileInterstitial, LoadShowOpenCloseThenItCannotBeShownAgain) {
    Recorder events;
    MobileAds sdk(InstantMobile());
    const auto loaded = LoadInterstitial(sdk);
    ASSERT_TRUE(loaded.arrived);
    ASSERT_NE(loaded.ad, nullptr);
    EXPECT_FALSE(loaded.error);
    const auto& ad = loaded.ad;
    ASSERT_TRUE(ad->GetResponseInfo());
    EXPECT_NE(ad->GetResponseInfo()->ToString().find(testUnit), std::string::npos);
    // Loading alone puts nothing on the screen.
    EXPECT_TRUE(sdk.Surfaces(phone).empty());

    Watch(*ad, events);
    EXPECT_TRUE(ad->CanShowAd());
    ad->Show();
    // Read without waiting for the opening, so Show itself has to mark the ad as used before it
    // returns.
    EXPECT_FALSE(ad->CanShowAd()) << "a show request uses the ad up at once";
    // The surface appears on the SDK thread's schedule, so wait for "opened" before reading it.
    ASSERT_TRUE(events.WaitFor(1));

    const auto surfaces = sdk.Surfaces(phone);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].kind, AdKind::interstitial);
    EXPECT_EQ(surfaces[0].rect, (Rect{0, 0, phone.width, phone.height}));
    ASSERT_TRUE(surfaces[0].closeButton);
    EXPECT_FALSE(surfaces[0].label.empty());

    // A click on the creative's body does not close it; one on the close button does.
    EXPECT_TRUE(sdk.Click(phone, {phone.width / 2, phone.height / 2}));
    EXPECT_EQ(sdk.Surfaces(phone).size(), 1u);
    const Rect close = *surfaces[0].closeButton;
    // One pixel in from the button's corner, so the point lies inside its rectangle.
    EXPECT_TRUE(sdk.Click(phone, {close.x + 1, close.y + 1}));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    ASSERT_TRUE(events.WaitFor(2));
    EXPECT_FALSE(ad->CanShowAd());

    // A second Show must be answered with a failure, not met with silence; that answer is the
    // third event.
    ad->Show();
    ASSERT_TRUE(events.WaitFor(3));
    EXPECT_EQ(events.Names(), (Names{"opened", "closed", "failed:adAlreadyUsed"}));
    EXPECT_TRUE(events.AllOn(sdk.SdkThreadId()));
}

TEST(MobileInterstitial, LoadFailuresCarryTheirReason) {
    struct Case {
        const char* name;
        FillSettings fill;
        std::string unit;
        AdErrorCode expected;
    };
    // The second case keeps the default fill settings, so its failure comes from the empty unit
    // and not from the fill mode.
    const Case cases[] = {
        {"no fill", {.mode = FillMode::none}, testUnit, AdErrorCode::noFill},
        {"empty ad unit", {}, "", AdErrorCode::invalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MobileAdsSettings settings = InstantMobile();
        settings.fill = c.fill;
        // Settings go in through the constructor, so each case needs an SDK of its own.
        MobileAds sdk(settings);
        const auto loaded = LoadInterstitial(sdk, c.unit);
        ASSERT_TRUE(loaded.arrived);
        EXPECT_EQ(loaded.ad, nullptr);
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->code, c.expected);
        EXPECT_FALSE(loaded.error->ToString().empty());
    }
}

TEST(MobileInterstitial, ARatioFillWithOneSeedFillsTheSameRequests) {
    // Builds a new SDK for each call and writes its 40 answers as a string, '1' for filled and '0'
    // for not. Each load is awaited before the next is made, so the requests reach the SDK in the
    // same order on both runs and the strings can be compared.
    auto outcomes = [](std::uint64_t seed) {
        MobileAdsSettings settings = InstantMobile();
        settings.fill = {.mode = FillMode::ratio, .ratio = 0.5, .seed = seed};
        MobileAds sdk(settings);
        std::string filled;
        for (int i = 0; i < 40; ++i) filled += LoadInterstitial(sdk).ad ? '1' : '0';
        return filled;
    };
    const std::string first = outcomes(7);
    EXPECT_EQ(first, outcomes(7));
    // Equal strings alone would also come from a ratio that always or never fills, so both
    // outcomes have to appear.
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

TEST(MobileInterstitial, AShowThatCannotOpenReportsAFailureAndFreesTheScreen) {
    MobileAdsSettings settings = InstantMobile();
    settings.showFails = true;
    Recorder events;
    MobileAds sdk(settings);
    // Watched subscribes the recorder before Show is called, so the failure cannot slip past it.
    const auto ad = Watched(LoadInterstitial(sdk), events);
    ASSERT_NE(ad, nullptr);
    ad->Show();
    ASSERT_TRUE(events.WaitFor(1));
    EXPECT_EQ(events.Names(), (Names{"failed:showFailed"}));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    // A failed show uses the ad up just as a successful one does; another attempt needs a new
    // load.
    EXPECT_FALSE(ad->CanShowAd());
}

TEST(MobileInterstitial, OnlyOneFullScreenAdIsOpenAtATime) {
    Recorder firstEvents, secondEvents;
    Recorder thirdEvents;
    MobileAds sdk(InstantMobile());
    const auto first = LoadInterstitial(sdk).ad;
    const auto second = LoadInterstitial(sdk).ad;
    ASSERT_TRUE(first && second);
    Watch(*first, firstEvents);
    Watch(*second, secondEvents);

    first->Show();
    // Made without waiting for the first ad to open: a show that has only been requested already
    // claims the screen, so the second fails in either case.
    second->Show();
    ASSERT_TRUE(secondEvents.WaitFor(1));
    EXPECT_EQ(secondEvents.Names(), (Names{"failed:anotherAdShowing"}));
    ASSERT_TRUE(firstEvents.WaitFor(1));
    // CloseFullScreen returns true only if there is an ad to close, which is why "opened" was
    // awaited first.
    EXPECT_TRUE(sdk.CloseFullScreen());
    ASSERT_TRUE(firstEvents.WaitFor(2));

    const auto third = Watched(LoadInterstitial(sdk), thirdEvents);
    ASSERT_NE(third, nullptr);
    // The third ad opens only if closing the first released the claim on the screen.
    third->Show();
    ASSERT_TRUE(thirdEvents.WaitFor(1));
    EXPECT_EQ(thirdEvents.Names(), (Names{"opened"}));
}

TEST(MobileInterstitial, AutoCloseClosesWithoutAClick) {
    MobileAdsSettings settings = InstantMobile();
    settings.autoCloseAfter = std::chrono::milliseconds(1);
    Recorder events;
    MobileAds sdk(settings);
    const auto ad = Watched(LoadInterstitial(sdk), events);
    ASSERT_NE(ad, nullptr);
    ad->Show();
    // Nothing here clicks or calls CloseFullScreen, so the second event can only come from the 1
    // ms timer.
    ASSERT_TRUE(events.WaitFor(2));
    EXPECT_EQ(events.Names(), (Names{"opened", "closed"}));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
}

// The game's closed handler destroys the shown ad and asks for the next one from the SDK thread.
TEST(MobileInterstitial, TheClosedHandlerCanDestroyTheAdAndLoadTheNext) {
    Recorder next;
    Recorder opened;
    MobileAds sdk(InstantMobile());
    const auto ad = LoadInterstitial(sdk).ad;
    ASSERT_NE(ad, nullptr);
    ad->OnFullScreenClosed([&] {
        // The ad is destroyed from inside its own handler, and the load is then requested on the
        // same thread. Neither may wait for the SDK thread, since this is the SDK thread.
        ad->Destroy();
        sdk.LoadInterstitialAd(testUnit, {}, [&](auto loaded, auto) {
            next.Add(loaded && loaded->CanShowAd() ? "showable" : "not showable");
        });
    });
    ad->OnFullScreenOpened([&] { opened.Add("opened"); });
    ad->Show();
    // The ad has to be open before CloseFullScreen can find it.
    ASSERT_TRUE(opened.WaitFor(1));
    ASSERT_TRUE(sdk.CloseFullScreen());
    ASSERT_TRUE(next.WaitFor(1));
    EXPECT_EQ(next.Names(), (Names{"showable"}));
}

TEST(MobileRewarded, TheRewardComesBetweenOpenedAndClosed) {
    MobileAdsSettings settings = InstantMobile();
    settings.reward = {.type = "gems", .amount = 2.5};
    Recorder events;
    MobileAds sdk(settings);
    const auto ad = Watched(LoadRewarded(sdk), events);
    ASSERT_NE(ad, nullptr);
    ad->Show(
        [&](const mobile::Reward& r) { events.Add("reward:" + r.type + ":" + std::to_string(r.amount)); });
    // The two events are the opening and the reward; closing before the reward had arrived could
    // lose it.
    ASSERT_TRUE(events.WaitFor(2));
    EXPECT_EQ(sdk.Surfaces(phone).at(0).kind, AdKind::rewarded);
    ASSERT_TRUE(sdk.CloseFullScreen());
    ASSERT_TRUE(events.WaitFor(3));
    // std::to_string writes a floating-point value with six decimals, so 2.5 becomes "2.500000".
    EXPECT_EQ(events.Names(), (Names{"opened", "reward:gems:2.500000", "closed"}));
    EXPECT_TRUE(events.AllOn(sdk.SdkThreadId()));
}

TEST(MobileRewarded, ClosedBeforeTheRewardTimeGivesNoReward) {
    MobileAdsSettings settings = InstantMobile();
    // The reward is due an hour after the ad opens, so the close below always comes first.
    settings.rewardAfter = std::chrono::hours(1);
    Recorder events;
    MobileAds sdk(settings);
    const auto ad = Watched(LoadRewarded(sdk), events);
    ASSERT_NE(ad, nullptr);
    ad->Show([&](const mobile::Reward&) { events.Add("reward"); });
    ASSERT_TRUE(events.WaitFor(1));
    ASSERT_TRUE(sdk.CloseFullScreen());
    ASSERT_TRUE(events.WaitFor(2));
    EXPECT_EQ(events.Names(), (Names{"opened", "closed"}));
}

TEST(MobileAdsLifetime, DestroyingTheSdkDropsPendingCallbacksAndDisarmsItsAds) {
    // The ad outlives the SDK here and keeps its handlers, so they share ownership of the counter
    // instead of pointing into the stack.
    auto calls = std::make_shared<std::atomic<int>>(0);
    MobileAdsSettings settings = InstantMobile();
    // The load delay stays zero: the ad arrives at once, while the initialisation and the opening
    // are still an hour away when the SDK goes.
    settings.initDelay = settings.showDelay = std::chrono::hours(1);
    auto sdk = std::make_unique<MobileAds>(settings);
    const auto ad = LoadInterstitial(*sdk).ad;
    ASSERT_NE(ad, nullptr);
    ad->OnFullScreenOpened([calls] { ++*calls; });
    ad->OnFullScreenFailed([calls](const mobile::AdError&) { ++*calls; });
    sdk->Initialize([calls] { ++*calls; });
    ad->Show();
    // Returns at once although an initialisation and an opening are still due.
    sdk.reset();
    EXPECT_EQ(*calls, 0);
    EXPECT_FALSE(ad->CanShowAd());
    // With the SDK gone, Show and Destroy must do nothing, not even report a failure, so the
    // counter stays at 0.
    ad->Show();
    ad->Destroy();
    EXPECT_EQ(*calls, 0);
}

TEST(MobileAdsLifetime, ACallbackMayDestroyTheSdk) {
    std::promise<void> initialising, done;
    std::future<void> destroyed = done.get_future();
    auto sdk = std::make_unique<MobileAds>(InstantMobile());
    // A shared_future keeps the lambda copyable, which a plain future as a capture would not.
    sdk->Initialize([&, mayRun = initialising.get_future().share()] {
        mayRun.wait();  // Not while Initialize is still running on the main thread.
        sdk.reset();
        // Set after the reset, so once the main thread has seen it, reading the sdk pointer there
        // does not race with this thread.
        done.set_value();
    });
    initialising.set_value();
    ASSERT_EQ(destroyed.wait_for(waitLimit), std::future_status::ready);
    EXPECT_EQ(sdk, nullptr);
}

// The game's loop: the main thread shows whatever is ready, the renderer's thread reads the screen and
// presses close, the SDK thread's closed handler asks for the next ad. Run under the sanitizers.
TEST(MobileInterstitial, AHundredLoadedAndShownInALoop) {
    constexpr int rounds = 100;
    // Declared before the SDK: its callbacks use them until the SDK is gone.
    std::mutex mutex;
    // Hands each loaded ad from the SDK thread to the main thread, under the mutex. It also keeps
    // the ad alive until the next one replaces it.
    std::shared_ptr<mobile::InterstitialAd> held;
    Recorder closes;
    // A named std::function, so that the closed handler can call it again for the next round.
    std::function<void()> loadNext;
    MobileAds sdk(InstantMobile());
    loadNext = [&] {
        sdk.LoadInterstitialAd(testUnit, {}, [&](std::shared_ptr<mobile::InterstitialAd> ad, auto) {
            ASSERT_NE(ad, nullptr);
            // The handler belongs to the ad, so capturing the shared pointer would make the ad own
            // itself and never be freed. The raw pointer stays valid because held is replaced only
            // by the next load, whose callback runs on this same thread after the handler has
            // finished.
            ad->OnFullScreenClosed([&, raw = ad.get()] {
                raw->Destroy();
                closes.Add("closed");
                loadNext();
            });
            std::lock_guard lock(mutex);
            held = std::move(ad);
        });
    };

    std::atomic<bool> stop = false;
    std::thread renderer([&] {
        while (!stop) {
            for (const AdSurface& s : sdk.Surfaces(phone)) {
                // The ad may close between the two calls, so the result of Click is not checked.
                if (s.closeButton) sdk.Click(phone, {s.closeButton->x, s.closeButton->y});
            }
            std::this_thread::yield();
        }
    });

    loadNext();
    for (int shown = 0; shown < rounds;) {
        std::shared_ptr<mobile::InterstitialAd> ad;
        {
            std::lock_guard lock(mutex);
            // Copied under the lock and used outside it, so that the load callback is never kept
            // waiting while Show runs.
            ad = held;
        }
        // After a close, held still has the used ad until the next one arrives. CanShowAd is false
        // for it, so the loop yields instead of showing it twice.
        if (ad && ad->CanShowAd()) {
            ad->Show();
            ++shown;
            ASSERT_TRUE(closes.WaitFor(shown)) << "round " << shown;
        } else {
            std::this_thread::yield();
        }
    }
    stop = true;
    renderer.join();
    // The last close also asks for a load, but that ad is never shown, so the count stops at 100.
    EXPECT_EQ(closes.Calls().size(), static_cast<std::size_t>(rounds));
    EXPECT_TRUE(closes.AllOn(sdk.SdkThreadId()));
}

}  // namespace
}  // namespace ta::ads::test
