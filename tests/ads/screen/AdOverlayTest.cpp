/*
 * Checks that the ad overlay draws the right surfaces in the right place and sends each press to
 * the right one. Drawing is tested by rendering headless frames to image files and counting pixels
 * of a known colour. Presses go in either through Press or as SDL events through PlatformEvents,
 * the way real input arrives. Some tests run a mobile ads SDK with zero delays, while others add
 * hand-made sources that count the presses they are offered.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ads/mobile/MobileAds.h"
#include "ads/orvia/OrviaAds.h"
#include "ads/screen/AdOverlay.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "tests/ads/MobileTestSupport.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestApp.h"

namespace ta::ads {
namespace {

using ta::test::Rgba;
using ta::test::Shot;

const Rgba kMobileBanner{33, 115, 217};  // the overlay's colour for the first network's banners

// Each test gets its own app, so the sources one test adds to the overlay are not there in the
// next.
struct OverlayFixture : ::testing::Test {
    std::unique_ptr<App> app = ta::test::MakeApp();
    std::filesystem::path dir = ta::test::CaseDir();
    int shots = 0;

    // A failed assertion here makes gtest skip the test body, so no test runs without an open
    // renderer.
    void SetUp() override { ASSERT_TRUE(app->Get<RenderSystem>().Open({.mode = RenderMode::Headless})); }

    // Renders one frame and reads it back. The request must precede the Step that fulfils it, and
    // the running number (frame1.png, frame2.png) keeps a shot from reading an earlier frame's
    // file.
    Shot Frame() {
        auto file = dir / ("frame" + std::to_string(++shots) + ".png");
        app->Get<RenderSystem>().RequestScreenshot(file);
        app->Step(1.0 / 60);
        return Shot(file);
    }
    static bool IsBanner(const Rgba& c) { return ta::test::Near(c, kMobileBanner, 6); }
};

TEST_F(OverlayFixture, BannerIsDrawnAtItsPositionUntilHiddenOrDestroyed) {
    auto settings = test::InstantMobile();
    settings.hooks = AppThreadHooks(*app);
    mobile::MobileAds sdk(settings);
    auto& overlay = app->Get<AdOverlay>();
    overlay.Add(sdk);

    struct Case {
        mobile::AdPosition position;
        Rect where;  // 320 x 50 on a 1280 x 720 screen
    };
    // On 1280 x 720, a centred 320 x 50 banner starts at x = (1280 - 320) / 2 = 480. At the bottom
    // y = 720 - 50 = 670, and in the centre y = (720 - 50) / 2 = 335.
    const Case cases[] = {
        {mobile::AdPosition::bottom, {480, 670, 320, 50}},
        {mobile::AdPosition::topLeft, {0, 0, 320, 50}},
        {mobile::AdPosition::centre, {480, 335, 320, 50}},
    };
    for (const auto& c : cases) {
        auto banner = sdk.CreateBannerView(test::testUnit, mobile::AdSize::Banner(), c.position);
        // Atomic because the callback can arrive on another thread. It is subscribed before
        // LoadAd, as with zero delays the event could otherwise come before anyone listens.
        std::atomic<bool> loaded = false;
        banner->OnBannerLoaded([&] { loaded = true; });
        banner->LoadAd({});
        // Up to 2,000 sleeps of 1 ms, so a load that never finishes fails the assertion below
        // after a couple of seconds instead of hanging.
        for (int i = 0; i < 2000 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(loaded);

        Shot shot = Frame();
        ASSERT_TRUE(shot.ok());
        const Rect& r = c.where;
        // More than half of the rect's 16,000 pixels must have the banner colour, which leaves
        // room for other colours within the banner. Taking this count from that of the whole frame
        // gives the stray pixels outside.
        int inside = shot.Count(IsBanner, r.x, r.y, r.x + r.width, r.y + r.height);
        EXPECT_GT(inside, r.width * r.height / 2) << "banner drawn in its rect";
        EXPECT_EQ(shot.Count(IsBanner) - inside, 0) << "and nowhere else";

        banner->Hide();
        EXPECT_EQ(Frame().Count(IsBanner), 0) << "a hidden banner is not drawn";
        banner->Show();
        EXPECT_GT(Frame().Count(IsBanner), 0);
        // This also clears the screen for the next case, where a leftover banner would be counted
        // as stray pixels.
        banner->Destroy();
        EXPECT_EQ(Frame().Count(IsBanner), 0) << "a destroyed banner is gone";
    }
}

TEST_F(OverlayFixture, InterstitialCoversTheScreenAndItsCloseButtonClosesIt) {
    auto settings = test::InstantMobile();
    settings.hooks = AppThreadHooks(*app);
    mobile::MobileAds sdk(settings);
    auto& overlay = app->Get<AdOverlay>();
    overlay.Add(sdk);
    auto loaded = test::LoadInterstitial(sdk);
    ASSERT_TRUE(loaded.ad);
    std::atomic<int> closed = 0;
    loaded.ad->OnFullScreenClosed([&] { ++closed; });
    loaded.ad->Show();
    // The ad may appear some time after Show returns, so this waits for its surface before taking
    // the list.
    for (int i = 0; i < 2000 && overlay.Surfaces().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto surfaces = overlay.Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    ASSERT_TRUE(surfaces[0].closeButton);
    EXPECT_EQ(surfaces[0].rect, (Rect{0, 0, 1280, 720}));

    Shot shot = Frame();
    Rgba middle = shot.At(100, 600);
    EXPECT_TRUE(ta::test::Near(middle, {20, 51, 102}, 6)) << middle << ": the creative covers the game";

    // Press returns true when a source takes the press. The point is in the top left corner, on
    // the creative but away from the close button.
    EXPECT_TRUE(overlay.Press({5, 5})) << "the creative takes a press on its body";
    EXPECT_EQ(overlay.Surfaces().size(), 1u) << "which is a click on the ad, not a close";
    // Refers into the local surfaces list, so it stays valid after the overlay drops the ad.
    const Rect& close = *surfaces[0].closeButton;
    // A real press comes through the App's event pump like any pointer press.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = close.x + close.width / 2;
    e.button.y = close.y + close.height / 2;
    app->Get<PlatformEvents>().Dispatch(e);
    // The closed event may arrive on another thread after Dispatch returns, hence the wait. The
    // check for exactly 1 then also catches a close reported twice by that time.
    for (int i = 0; i < 2000 && closed == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(overlay.Surfaces().empty());
}

// A source that takes no press and counts the ones it is offered.
AdOverlay::Source CountingSource(std::vector<Point>& presses) {
    // Shows nothing and answers false, so a press is recorded and still passes on to the other
    // sources. The list is held by reference and must outlive any press the source can get.
    return {[](ScreenSize) { return std::vector<AdSurface>{}; },
            [&presses](ScreenSize, Point p) {
                presses.push_back(p);
                return false;
            }};
}

// The value of which tells a real mouse from a copy: SDL sets SDL_TOUCH_MOUSEID on mouse events it
// makes from touches.
SDL_Event MouseDown(int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels. A touch id of
// SDL_MOUSE_TOUCHID marks a touch made from a mouse click.
SDL_Event FingerDown(float x, float y, SDL_TouchID touch) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The counting source refuses each press, so a copy that got through would be counted as a second
// one.
TEST_F(OverlayFixture, OneTapOrClickIsOnePressWhateverCopiesSdlMakesOfIt) {
    std::vector<Point> presses;
    auto& overlay = app->Get<AdOverlay>();
    overlay.Add(CountingSource(presses));

    struct Case {
        const char* what;
        SDL_Event first;
        SDL_Event copy;  // what SDL adds for the same press
    };
    // Both events of a pair mean the same point: 0.25 x 1280 = 320 and 0.5 x 720 = 360.
    const Case cases[] = {
        {"a touch and its mouse copy", FingerDown(0.25f, 0.5f, 1), MouseDown(320, 360, SDL_TOUCH_MOUSEID)},
        {"a click and its touch copy", MouseDown(320, 360, 0), FingerDown(0.25f, 0.5f, SDL_MOUSE_TOUCHID)},
    };
    for (const Case& c : cases) {
        presses.clear();
        app->Get<PlatformEvents>().Dispatch(c.first);
        app->Get<PlatformEvents>().Dispatch(c.copy);
        // Has to be an assertion that stops the test, because presses[0] is read next and an empty
        // list has no such element.
        ASSERT_EQ(presses.size(), 1u) << c.what;
        EXPECT_EQ(presses[0].x, 320) << c.what;
        EXPECT_EQ(presses[0].y, 360) << c.what;
    }
}

// A source that shows the given creatives and takes every press on them, counting it.
AdOverlay::Source ShowingSource(std::vector<AdSurface> shown, int& presses) {
    // Each lambda keeps its own copy of the surfaces, so the caller's list may go away; only the
    // counter is shared by reference.
    return {[shown](ScreenSize) { return shown; },
            [shown, &presses](ScreenSize, Point p) {
                // Returns at the first surface hit, so a press where two of them overlap counts
                // once.
                for (const AdSurface& s : shown)
                    if (s.rect.Contains(p)) return ++presses, true;
                return false;
            }};
}

TEST_F(OverlayFixture, AFullScreenAdTakesThePressBeforeAnyBannerAndIsDrawnOverThem) {
    const ScreenSize screen{1280, 720};
    const AdSurface fullScreen{.kind = AdKind::interstitial, .rect = {0, 0, 1280, 720},
                               .closeButton = FullScreenCloseButton(screen)};
    // A banner in the top right corner, over the close button.
    const AdSurface cornerBanner{.kind = AdKind::banner, .network = AdNetwork::orvia,
                                 .rect = AnchoredRect(screen, ScreenAnchor::topRight, 320, 50)};
    const Rect& close = *fullScreen.closeButton;
    const Point onClose{close.x + close.width / 2, close.y + close.height / 2};
    // Without this overlap the click below would miss the banner anyway, and the test would prove
    // nothing about priority.
    ASSERT_TRUE(cornerBanner.rect.Contains(onClose));
    // Runs with both orders of adding, so that a pass cannot be owed to whichever source happened
    // to come last.
    for (bool bannerAddedLast : {true, false}) {
        SCOPED_TRACE(bannerAddedLast ? "the banner's SDK added last" : "the full-screen ad's SDK added last");
        int fullPresses = 0, bannerPresses = 0;
        AdOverlay& overlay = app->Get<AdOverlay>();
        std::vector<int> ids;
        if (bannerAddedLast) {
            // Braced lists are evaluated from left to right, so the two Add calls run in the order
            // written.
            ids = {overlay.Add(ShowingSource({fullScreen}, fullPresses)),
                   overlay.Add(ShowingSource({cornerBanner}, bannerPresses))};
        } else {
            ids = {overlay.Add(ShowingSource({cornerBanner}, bannerPresses)),
                   overlay.Add(ShowingSource({fullScreen}, fullPresses))};
        }
        auto drawn = overlay.Surfaces();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn.back().kind, AdKind::interstitial) << "drawn last, over the banner";

        app->Get<PlatformEvents>().Dispatch(MouseDown(onClose.x, onClose.y, 0));
        EXPECT_EQ(fullPresses, 1) << "the close button under the banner takes the click";
        EXPECT_EQ(bannerPresses, 0);
        // The overlay outlives this round, but the counters its sources refer to do not. Sources
        // left in would also make the next round see four surfaces instead of two.
        for (int id : ids) overlay.Remove(id);
    }
}

TEST_F(OverlayFixture, APressReachesNoSourceThatAnEarlierOneRemovedOnTheWay) {
    auto& overlay = app->Get<AdOverlay>();
    std::vector<Point> lowest;
    overlay.Add(CountingSource(lowest));
    auto noSurfaces = [](ScreenSize) { return std::vector<AdSurface>{}; };
    // An SDK that goes away once it is removed: the overlay may not call it after that.
    auto sdk = std::make_unique<std::vector<Point>>();
    // A plain pointer, so that ownership stays with sdk: once sdk is reset, a call to this handler
    // would write to freed memory.
    std::vector<Point>* doomed = sdk.get();
    int callsAfterRemoval = 0;
    int middle = overlay.Add(AdOverlay::Source{noSurfaces, [doomed, &callsAfterRemoval](ScreenSize, Point p) {
                                                   ++callsAfterRemoval;
                                                   doomed->push_back(p);
                                                   return false;
                                               }});
    // Declared before Add because the handler captures it by reference; it reads the id only when
    // a press arrives, after Add has returned it.
    int top = 0;
    // It removes itself first, then goes on using what it holds.
    top = overlay.Add(AdOverlay::Source{noSurfaces, [&](ScreenSize, Point) {
                                            // The captures live inside the handler itself, so the
                                            // overlay has to keep it alive until the call ends,
                                            // even though its source is already removed.
                                            overlay.Remove(top);
                                            overlay.Remove(middle);
                                            sdk.reset();
                                            return false;
                                        }});

    // The source added last is asked first. It removes itself and the middle one and refuses the
    // press, which then reaches the lowest; that one refuses too, so the result is false.
    EXPECT_FALSE(overlay.Press({10, 10}));
    EXPECT_EQ(callsAfterRemoval, 0);
    EXPECT_EQ(lowest.size(), 1u) << "the sources that are left still get the press";
}

}  // namespace
}  // namespace ta::ads
