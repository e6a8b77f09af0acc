/*
 * Takes banner views through loading, showing, hiding, destroying and failing, and checks which
 * surfaces the SDK reports for drawing. Watch turns a view's two callbacks into Recorder entries,
 * and LoadAndWait starts a load and returns the entry it produced. Watch has to come first, or the
 * wait runs out with nothing recorded.
 */
#include "tests/ads/MobileTestSupport.h"

#include <gtest/gtest.h>

namespace ta::ads::test {
namespace {

using mobile::AdPosition;
using mobile::AdSize;
using mobile::BannerView;
using mobile::MobileAds;

// Loads the view and waits for the outcome; "loaded" or "failed".
std::string LoadAndWait(BannerView& banner, Recorder& events) {
    // Counted before the load, since the callback may arrive before the wait begins. The recorder
    // can hold earlier outcomes: on the fourth load of a shared one, before is 3 and the wait is
    // for 4.
    const std::size_t before = events.Calls().size();
    banner.LoadAd({});
    if (!events.WaitFor(before + 1)) return "timed out";
    // The last entry belongs to this load only while no other load reports to the same recorder.
    return events.Names().back();
}

void Watch(BannerView& banner, Recorder& events) {
    banner.OnBannerLoaded([&events] { events.Add("loaded"); });
    banner.OnBannerLoadFailed([&events](const mobile::LoadAdError&) { events.Add("failed"); });
}

TEST(MobileBanner, CreateLoadShowHideDestroy) {
    Recorder events;
    MobileAds sdk(InstantMobile());
    const auto banner = sdk.CreateBannerView(testUnit, AdSize::Banner(), AdPosition::bottom);
    Watch(*banner, events);
    EXPECT_TRUE(sdk.Surfaces(phone).empty()) << "nothing to draw before a creative has loaded";

    ASSERT_EQ(LoadAndWait(*banner, events), "loaded");
    // Callbacks come on the SDK's own thread, not the caller's, so handlers must not assume they
    // run on the test thread.
    EXPECT_TRUE(events.AllOn(sdk.SdkThreadId()));
    EXPECT_NE(sdk.SdkThreadId(), std::this_thread::get_id());
    auto surfaces = sdk.Surfaces(phone);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].kind, AdKind::banner);
    EXPECT_EQ(surfaces[0].network, AdNetwork::mobile);
    // Centred across and flush with the bottom of a 1280 x 720 screen: x is (1280 - 320) / 2 =
    // 480, y is 720 - 50 = 670.
    EXPECT_EQ(surfaces[0].rect, (Rect{480, 670, 320, 50}));
    EXPECT_FALSE(surfaces[0].closeButton);
    EXPECT_FALSE(surfaces[0].label.empty());

    banner->Hide();
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    banner->Show();
    EXPECT_EQ(sdk.Surfaces(phone).size(), 1u) << "shown again without a new load";

    banner->Destroy();
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
    banner->LoadAd({});
    banner->Show();
    EXPECT_TRUE(sdk.Surfaces(phone).empty());
}

TEST(MobileBanner, SitsAtItsPositionForTheScreenSize) {
    struct Case {
        AdPosition position;
        Rect expected;
    };
    // A 1280 x 720 screen: the 320 x 50 banner flush with the named edges, centred on the others.
    const Case cases[] = {
        {AdPosition::top, {480, 0, 320, 50}},        {AdPosition::bottom, {480, 670, 320, 50}},
        {AdPosition::topLeft, {0, 0, 320, 50}},      {AdPosition::topRight, {960, 0, 320, 50}},
        {AdPosition::bottomLeft, {0, 670, 320, 50}}, {AdPosition::bottomRight, {960, 670, 320, 50}},
        {AdPosition::centre, {480, 335, 320, 50}},
    };
    Recorder events;
    MobileAds sdk(InstantMobile());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        const auto banner = sdk.CreateBannerView(testUnit, AdSize::Banner(), c.position);
        Watch(*banner, events);
        ASSERT_EQ(LoadAndWait(*banner, events), "loaded");
        const auto surfaces = sdk.Surfaces(phone);
        ASSERT_EQ(surfaces.size(), 1u);
        // For centre, y is (720 - 50) / 2 = 335; for the right-hand positions, x is 1280 - 320 =
        // 960.
        EXPECT_EQ(surfaces[0].rect, c.expected);
        // Takes the surface away at once, so the next case again finds exactly one. Dropping the
        // view alone may take a moment to show.
        banner->Destroy();
    }
}

TEST(MobileBanner, AFailedLoadDrawsNothingAndADroppedViewLeavesTheScreen) {
    Recorder events;
    mobile::MobileAdsSettings settings = InstantMobile();
    // With a fill ratio of 0 no request is filled, which makes the failure certain rather than a
    // matter of chance.
    settings.fill = {.mode = FillMode::ratio, .ratio = 0.0};
    MobileAds sdk(settings);
    auto banner = sdk.CreateBannerView(testUnit, AdSize::Banner(), AdPosition::top);
    Watch(*banner, events);
    ASSERT_EQ(LoadAndWait(*banner, events), "failed");
    EXPECT_TRUE(sdk.Surfaces(phone).empty());

    // A second SDK with the default test settings supplies a banner that does load. The recorder
    // is shared and already holds "failed", so this load is awaited as entry 2.
    MobileAds filling(InstantMobile());
    auto shown = filling.CreateBannerView(testUnit, AdSize::Banner(), AdPosition::top);
    Watch(*shown, events);
    ASSERT_EQ(LoadAndWait(*shown, events), "loaded");
    ASSERT_EQ(filling.Surfaces(phone).size(), 1u);
    // Lets go of the view without calling Destroy, to check that giving up ownership also clears
    // the screen.
    shown.reset();
    // The SDK thread may still hold the view for a moment after its callback.
    EXPECT_TRUE(Eventually([&] { return filling.Surfaces(phone).empty(); }));
}

}  // namespace
}  // namespace ta::ads::test
