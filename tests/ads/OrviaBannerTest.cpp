/*
 * Tests the Orvia banner: loading, placing, showing, hiding and clicking it, and how failed loads
 * are reported. The fixture initialises the SDK, and LoadOnUiThread then makes the load on the
 * Android UI thread while the test thread sets the position. Show, Hide and SetPosition are
 * visible in the next call to Surfaces without any waiting, whereas their callbacks arrive later
 * on the SDK thread and have to be awaited through the recorder. A banner appears only when the
 * placement asked for is the one that has loaded.
 */
#include "ads/android/AndroidBridge.h"
#include "tests/ads/OrviaTestSupport.h"

#include <gtest/gtest.h>

namespace ta::ads::test {
namespace {

using orvia::BannerPosition;
using orvia::OrviaAds;
using Names = std::vector<std::string>;

constexpr ScreenSize phone{1280, 720};

// The callbacks keep a reference to the recorder, so it has to outlive any load that may still
// answer.
orvia::BannerLoadOptions Loading(Recorder& calls) {
    return {.loadCallback = [&calls] { calls.Add("banner loaded"); },
            .errorCallback = [&calls](const std::string& message) { calls.Add("banner error:" + message); }};
}

orvia::BannerOptions Showing(Recorder& calls) {
    return {.showCallback = [&calls] { calls.Add("shown"); },
            .hideCallback = [&calls] { calls.Add("hidden"); },
            .clickCallback = [&calls] { calls.Add("clicked"); }};
}

// The game's way: initialised, then the load made on the Android UI thread and the position set at once
// from the calling thread, before that load has necessarily run.
class OrviaBannerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on an
    // initialised SDK.
    void SetUp() override { ASSERT_TRUE(Initialise(sdk, listener, initCalls)); }

    bool LoadOnUiThread(BannerPosition position) {
        bridge.CurrentActivity().RunOnUiThread([this] {
            uiCalls.Add("load made");
            sdk.Banner().Load(bannerPlacement, Loading(calls));
        });
        // This may run before or after the load on the UI thread; the position has to hold in both
        // orders.
        sdk.Banner().SetPosition(position);
        // Expects the load to be the first entry in calls, so nothing may be recorded there
        // beforehand. WaitFor comes first, so that the index is not read from an empty list after
        // a timeout.
        return calls.WaitFor(1) && calls.Names()[0] == "banner loaded";
    }

    // The recorders come before the SDK and are therefore destroyed after it, when no callback can
    // write to them any more.
    Recorder initCalls;
    Recorder uiCalls;
    Recorder calls;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>(initCalls);
    OrviaAds sdk{InstantOrvia()};
    // After the SDK, so that it stops first: its actions use the SDK.
    android::AndroidBridge bridge;
};

TEST_F(OrviaBannerTest, LoadShowClickHideShowAgain) {
    ASSERT_TRUE(LoadOnUiThread(BannerPosition::topRight));
    EXPECT_TRUE(uiCalls.AllOn(bridge.CurrentActivity().UiThreadId()));
    EXPECT_TRUE(sdk.Surfaces(phone).empty()) << "loaded, not yet shown";

    sdk.Banner().Show(bannerPlacement, Showing(calls));
    auto surfaces = sdk.Surfaces(phone);
    ASSERT_EQ(surfaces.size(), 1u);
    // A 320x50 banner at the right edge starts at 1280 - 320 = 960.
    EXPECT_EQ(surfaces[0].rect, (Rect{960, 0, 320, 50}));
    EXPECT_EQ(surfaces[0].network, AdNetwork::orvia);
    // The point (1000, 20) lies within x 960 to 1280 and y 0 to 50, so the banner takes it.
    EXPECT_TRUE(sdk.Click(phone, {1000, 20}));
    EXPECT_FALSE(sdk.Click(phone, {100, 400})) << "a click off the banner is the game's";

    sdk.Banner().Hide();
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    // A plain Hide keeps the loaded banner, which is why the next Show works without another load.
    EXPECT_TRUE(sdk.Banner().IsLoaded());
    sdk.Banner().Show(bannerPlacement, Showing(calls));
    EXPECT_EQ(sdk.Surfaces(phone).size(), 1u);
    ASSERT_TRUE(calls.WaitFor(5));
    EXPECT_EQ(calls.Names(), (Names{"banner loaded", "shown", "clicked", "hidden", "shown"}));
    EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
    EXPECT_NE(sdk.SdkThreadId(), bridge.CurrentActivity().UiThreadId());
}

TEST_F(OrviaBannerTest, MovesToEachPosition) {
    struct Case {
        BannerPosition position;
        Rect expected;
    };
    // On a 1280x720 screen the centred x is (1280 - 320) / 2 = 480, the bottom y is 720 - 50 = 670
    // and the middle y is (720 - 50) / 2 = 335.
    const Case cases[] = {
        {BannerPosition::topLeft, {0, 0, 320, 50}},
        {BannerPosition::topCentre, {480, 0, 320, 50}},
        {BannerPosition::topRight, {960, 0, 320, 50}},
        {BannerPosition::bottomLeft, {0, 670, 320, 50}},
        {BannerPosition::bottomCentre, {480, 670, 320, 50}},
        {BannerPosition::bottomRight, {960, 670, 320, 50}},
        {BannerPosition::centre, {480, 335, 320, 50}},
    };
    ASSERT_TRUE(LoadOnUiThread(BannerPosition::centre));
    // Shown once without callbacks; each SetPosition below then moves the banner while it is
    // visible.
    sdk.Banner().Show(bannerPlacement, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        sdk.Banner().SetPosition(c.position);
        const auto surfaces = sdk.Surfaces(phone);
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0].rect, c.expected);
    }
}

TEST_F(OrviaBannerTest, ShowsNothingUntilItsPlacementHasLoaded) {
    // Nothing has loaded yet, so this must neither show nor report anything. A "shown" here would
    // come first in the recorder and make LoadOnUiThread return false.
    sdk.Banner().Show(bannerPlacement, Showing(calls));
    ASSERT_TRUE(LoadOnUiThread(BannerPosition::bottomCentre));
    // The loaded banner belongs to another placement and must not be shown in place of this one.
    sdk.Banner().Show("Other_Banner", Showing(calls));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    // Hide(true) also discards the loaded banner, unlike a plain Hide, so the Show after it has
    // nothing to display.
    sdk.Banner().Hide(true);
    EXPECT_FALSE(sdk.Banner().IsLoaded());
    sdk.Banner().Show(bannerPlacement, Showing(calls));
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    // A reload answers after anything these shows could have reported.
    sdk.Banner().Load(bannerPlacement, Loading(calls));
    ASSERT_TRUE(calls.WaitFor(2));
    EXPECT_EQ(calls.Names(), (Names{"banner loaded", "banner loaded"}));
}

TEST(OrviaBanner, LoadsFailWithAMessageOnTheSdkThread) {
    struct Case {
        const char* name;
        bool initialise;
        FillMode fill;
    };
    const Case cases[] = {{"before initialisation", false, FillMode::all}, {"no fill", true, FillMode::none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder initCalls;
        Recorder calls;
        auto listener = std::make_shared<RecordingListener>(initCalls);
        orvia::OrviaSettings settings = InstantOrvia();
        settings.fill.mode = c.fill;
        OrviaAds sdk(settings);
        if (c.initialise) {
            ASSERT_TRUE(Initialise(sdk, listener, initCalls));
        }
        sdk.Banner().Load(bannerPlacement, Loading(calls));
        ASSERT_TRUE(calls.WaitFor(1));
        // rfind with position 0 can match only at the start, so it returns 0 exactly when the text
        // begins with the prefix. The wording of the message is left open and printed if the check
        // fails.
        EXPECT_EQ(calls.Names()[0].rfind("banner error:", 0), 0u) << calls.Names()[0];
        EXPECT_TRUE(calls.AllOn(sdk.SdkThreadId()));
        EXPECT_FALSE(sdk.Banner().IsLoaded());
    }
}

}  // namespace
}  // namespace ta::ads::test
