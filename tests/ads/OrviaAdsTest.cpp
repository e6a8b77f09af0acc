/*
 * Tests how the Orvia SDK reports initialisation, loading and showing to its listeners, all on the
 * SDK thread. A RecordingListener turns each call into a string, and the tests compare the list of
 * strings with the expected one. Calls are counted from the start of the recorder: where one
 * recorder serves the whole test, "init complete" is the first and "loaded" the second, so the
 * events of a show begin at the third. A placement must be initialised, then loaded, then shown,
 * and every show needs a load of its own.
 */
#include "tests/ads/OrviaTestSupport.h"

#include <gtest/gtest.h>

#include <future>

namespace ta::ads::test {
namespace {

using orvia::OrviaAds;
using orvia::OrviaSettings;
using Names = std::vector<std::string>;

constexpr ScreenSize phone{1280, 720};

TEST(OrviaInit, CompletesOnTheSdkThread) {
    Recorder calls;
    auto listener = std::make_shared<RecordingListener>(calls);
    OrviaAds sdk(InstantOrvia());
    EXPECT_TRUE(sdk.IsSupported());
    EXPECT_FALSE(sdk.IsInitialized());
    ASSERT_TRUE(Initialise(sdk, listener, calls));
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
    EXPECT_NE(sdk.SdkThreadId(), std::this_thread::get_id());
}

TEST(OrviaInit, FailuresReachTheListenerAndLeaveItUninitialised) {
    struct Case {
        const char* name;
        bool failureSet;
        std::string gameId;
        std::string expected;
    };
    // The first case passes a valid game id and makes the initialisation itself fail. The other
    // two leave the SDK willing and are refused for the argument: "12ab" has the digits 1 and 2
    // but also letters.
    const Case cases[] = {
        {"the network refuses", true, gameId, "init failed:internalError"},
        {"empty game id", false, "", "init failed:invalidArgument"},
        {"game id not all digits", false, "12ab", "init failed:invalidArgument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder calls;
        auto listener = std::make_shared<RecordingListener>(calls);
        OrviaSettings settings = InstantOrvia();
        if (c.failureSet) settings.initFailure = orvia::InitFailure{};
        OrviaAds sdk(settings);
        sdk.Initialize(c.gameId, true, listener);
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_EQ(calls.Names(), Names{c.expected});
        EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
        EXPECT_FALSE(sdk.IsInitialized());
    }
}

TEST(OrviaInit, AnUnsupportedPlatformThrows) {
    OrviaSettings settings = InstantOrvia();
    settings.supported = false;
    OrviaAds sdk(settings);
    EXPECT_FALSE(sdk.IsSupported());
    // The error goes straight to the caller as an exception, so no listener is needed and an empty
    // one is passed.
    EXPECT_THROW(sdk.Initialize(gameId, true, {}), orvia::OrviaException);
}

TEST(OrviaShow, FailsUntilInitialisedAndLoaded) {
    Recorder calls;
    auto listener = std::make_shared<RecordingListener>(calls);
    OrviaAds sdk(InstantOrvia());
    sdk.Load(interstitialPlacement, listener);
    sdk.Show(interstitialPlacement, listener);
    // Both calls are answered although nothing was initialised: the listener gets a failure for
    // each, in the order they were made.
    ASSERT_TRUE(calls.WaitFor(2));
    EXPECT_EQ(calls.Names(), (Names{"load failed:Interstitial_Android:notInitialized",
                                    "show failed:Interstitial_Android:notInitialized"}));

    Recorder initialised;
    // A separate recorder, because Initialise expects its outcome to be the first call and this
    // test's own already holds two. The temporary listener lives until Initialise has returned,
    // and that is after the outcome or the time limit.
    ASSERT_TRUE(Initialise(sdk, std::make_shared<RecordingListener>(initialised), initialised));
    sdk.Show(interstitialPlacement, listener);
    ASSERT_TRUE(calls.WaitFor(3));
    // The reason changes from notInitialized to notReady: the load refused earlier is not kept and
    // retried once initialisation succeeds.
    EXPECT_EQ(calls.Names().back(), "show failed:Interstitial_Android:notReady");
    EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
}

TEST(OrviaShow, LoadShowClickCloseAndTheLoadIsUsedUp) {
    Recorder calls;
    auto listener = std::make_shared<RecordingListener>(calls);
    OrviaAds sdk(InstantOrvia());
    ASSERT_TRUE(Initialise(sdk, listener, calls));
    sdk.Load(interstitialPlacement, listener);
    ASSERT_TRUE(calls.WaitFor(2));
    sdk.Show(interstitialPlacement, listener);
    // The third call is "start"; the surface is read only after it.
    ASSERT_TRUE(calls.WaitFor(3));

    const auto surfaces = sdk.Surfaces(phone);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].kind, AdKind::interstitial);
    EXPECT_EQ(surfaces[0].network, AdNetwork::orvia);
    EXPECT_EQ(surfaces[0].rect, (Rect{0, 0, phone.width, phone.height}));
    ASSERT_TRUE(surfaces[0].closeButton);
    // The point (10, 710) is near the lower left corner, inside the ad but off its close button,
    // so it is reported as a click and leaves the ad open.
    EXPECT_TRUE(sdk.Click(phone, {10, phone.height - 10}));
    ASSERT_TRUE(calls.WaitFor(4));
    EXPECT_TRUE(sdk.Click(phone, {surfaces[0].closeButton->x, surfaces[0].closeButton->y}));
    // Checked before "complete" is awaited: the ad is off the screen as soon as Click returns.
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    ASSERT_TRUE(calls.WaitFor(5));

    // The one load was spent on the first show, so this one fails with notReady.
    sdk.Show(interstitialPlacement, listener);
    ASSERT_TRUE(calls.WaitFor(6));
    EXPECT_EQ(calls.Names(),
              (Names{"init complete", "loaded:Interstitial_Android", "start:Interstitial_Android",
                     "click:Interstitial_Android", "complete:Interstitial_Android:completed",
                     "show failed:Interstitial_Android:notReady"}));
    EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
}

TEST(OrviaShow, ClosedBeforeTheEndIsSkipped) {
    Recorder calls;
    auto listener = std::make_shared<RecordingListener>(calls);
    OrviaSettings settings = InstantOrvia();
    // The ad would count as watched to the end only after an hour, so closing it now must give
    // "skipped" instead of "completed".
    settings.completeAfter = std::chrono::hours(1);
    // The placement is listed here as rewarded, and the surface is expected to be of that kind.
    settings.rewardedPlacements = {rewardedPlacement};
    OrviaAds sdk(settings);
    ASSERT_TRUE(Initialise(sdk, listener, calls));
    sdk.Load(rewardedPlacement, listener);
    ASSERT_TRUE(calls.WaitFor(2));
    sdk.Show(rewardedPlacement, listener);
    ASSERT_TRUE(calls.WaitFor(3));
    EXPECT_EQ(sdk.Surfaces(phone).at(0).kind, AdKind::rewarded);
    EXPECT_TRUE(sdk.CloseFullScreen());
    ASSERT_TRUE(calls.WaitFor(4));
    EXPECT_EQ(calls.Names().back(), "complete:Rewarded_Android:skipped");
}

TEST(OrviaShow, TestModeFailuresAndAutoClose) {
    struct Case {
        const char* name;
        bool showFails;
        Names expected;
    };
    const Case cases[] = {
        {"show failure", true, {"show failed:Interstitial_Android:internalError"}},
        {"auto close", false, {"start:Interstitial_Android", "complete:Interstitial_Android:completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder calls;
        auto listener = std::make_shared<RecordingListener>(calls);
        OrviaSettings settings = InstantOrvia();
        settings.showFails = c.showFails;
        // Set in both cases, but it matters only in the second, since an ad that fails to show has
        // nothing to close.
        settings.autoCloseAfter = std::chrono::milliseconds(1);
        OrviaAds sdk(settings);
        ASSERT_TRUE(Initialise(sdk, listener, calls));
        sdk.Load(interstitialPlacement, listener);
        ASSERT_TRUE(calls.WaitFor(2));
        sdk.Show(interstitialPlacement, listener);
        // The first two calls are "init complete" and "loaded". The failure case adds one and
        // waits for 3; the auto-close case adds two and waits for 4.
        ASSERT_TRUE(calls.WaitFor(2 + c.expected.size()));
        const Names names = calls.Names();
        // Skips those two calls, so only the events of the show are compared.
        EXPECT_EQ(Names(names.begin() + 2, names.end()), c.expected);
        EXPECT_TRUE(sdk.Surfaces(phone).empty());
    }
}

// Holds the SDK thread inside a callback until released, so that a test can act before anything runs.
class BlockingListener final : public orvia::LoadListener {
public:
    // A shared_future lets the gate be waited on more than once, and it stays open once released.
    explicit BlockingListener(std::shared_future<void> gate) : gate_(std::move(gate)) {}
    void OnAdLoaded(const std::string&) override { gate_.wait(); }
    // Waits on failure too, so the SDK thread is held whichever way the load ends.
    void OnAdFailedToLoad(const std::string&, orvia::LoadError, const std::string&) override { gate_.wait(); }

private:
    std::shared_future<void> gate_;
};

TEST(OrviaShow, AListenerThatIsGoneIsSkipped) {
    Recorder calls;
    Recorder dropped;
    std::promise<void> release;
    auto blocker = std::make_shared<BlockingListener>(release.get_future().share());
    auto listener = std::make_shared<RecordingListener>(calls);
    OrviaAds sdk(InstantOrvia());
    ASSERT_TRUE(Initialise(sdk, listener, calls));
    // This load's callback blocks the SDK thread, so the loads made below cannot be answered
    // before the gate opens.
    sdk.Load(interstitialPlacement, blocker);
    auto gone = std::make_shared<RecordingListener>(dropped);
    sdk.Load(interstitialPlacement, gone);
    // Drops the last reference the test holds while the load is still pending. The SDK must not
    // keep the listener alive itself, or the call would still reach the recorder.
    gone.reset();
    sdk.Load(rewardedPlacement, listener);
    release.set_value();
    // The second call is the rewarded load, which was requested after the dropped listener's. Once
    // it has arrived, the skipped answer has had its turn and the empty recorder means something.
    ASSERT_TRUE(calls.WaitFor(2));
    EXPECT_TRUE(dropped.Calls().empty());
}

}  // namespace
}  // namespace ta::ads::test
