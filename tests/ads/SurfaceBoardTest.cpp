/*
 * Checks how a board of ad creatives lays out its surfaces for a screen size and routes clicks to
 * their handlers. The creatives write into a shared recorder, so one ordered list of names shows
 * who got each click and that nobody else did.
 */
#include "ads/common/SurfaceBoard.h"
#include "tests/ads/AdsTestSupport.h"

#include <gtest/gtest.h>

namespace ta::ads::test {
namespace {

constexpr ScreenSize screen{800, 600};

Creative Banner(Recorder& calls, ScreenAnchor anchor) {
    Creative c;
    c.label = "banner";
    c.anchor = anchor;
    c.width = 320;
    c.height = 50;
    c.onClick = [&calls] { calls.Add("banner click"); };
    return c;
}

Creative FullScreen(Recorder& calls) {
    Creative c;
    c.kind = AdKind::interstitial;
    c.label = "full";
    c.fullScreen = true;
    c.onClick = [&calls] { calls.Add("full click"); };
    c.onClose = [&calls] { calls.Add("full close"); };
    return c;
}

TEST(SurfaceBoard, FullScreenCreativesAreDrawnLastAndTakeEveryClick) {
    Recorder calls;
    SurfaceBoard board;
    const auto full = board.Add(FullScreen(calls));
    board.Add(Banner(calls, ScreenAnchor::topLeft));

    const auto surfaces = board.Surfaces(screen);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].label, "banner");
    EXPECT_EQ(surfaces[1].label, "full");
    // The 48 x 48 button sits 16 pixels in from the top right corner: 800 - 16 - 48 = 736.
    EXPECT_EQ(surfaces[1].closeButton, (Rect{736, 16, 48, 48}));

    EXPECT_TRUE(board.Click(screen, {10, 10}));   // On the banner, under the full-screen creative.
    EXPECT_TRUE(board.Click(screen, {740, 20}));  // On the close button.
    // The click on the close button ran a handler that removes nothing, so the creative is still
    // up and can be closed again.
    EXPECT_TRUE(board.CloseFullScreen());
    board.Remove(full);
    EXPECT_FALSE(board.CloseFullScreen());
    EXPECT_TRUE(board.Click(screen, {10, 10}));
    EXPECT_FALSE(board.Click(screen, {400, 300}));  // Nothing there: the game's click.
    EXPECT_EQ(calls.Names(),
              (std::vector<std::string>{"full click", "full close", "full close", "banner click"}));
}

TEST(SurfaceBoard, AClickHandlerMayChangeTheBoard) {
    SurfaceBoard board;
    Creative c;
    c.fullScreen = true;
    SurfaceBoard::Id id = 0;
    // The id is captured by reference because Add returns it after the handler is built. The board
    // then loses the entry whose handler is still running.
    c.onClose = [&] { board.Remove(id); };
    id = board.Add(std::move(c));
    EXPECT_TRUE(board.CloseFullScreen());
    EXPECT_TRUE(board.Surfaces(screen).empty());
}

}  // namespace
}  // namespace ta::ads::test
