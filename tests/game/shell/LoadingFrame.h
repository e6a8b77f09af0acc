#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "game/Shell/GlobalCanvas.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace shell_test {

// Where the white pixels of a frame lie.
struct InkBox {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
};

inline InkBox WhiteInk(const ta::test::Shot& shot) {
    InkBox box;
    for (int y = 0; y < shot.h(); ++y)
        for (int x = 0; x < shot.w(); ++x) {
            auto c = shot.At(x, y);
            if (c.r < 200 || c.g < 200 || c.b < 200) continue;
            ++box.count;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

// Boots to the menu on a 1280 x 720 screen and shows the loading panel as the menu's matchmaking
// layer does when it starts; saves that frame, and the one half a second later, in `dir`.
inline void CheckLoadingFrames(ta::RenderMode mode, const std::filesystem::path& dir) {
    using ta::test::Rgba;
    QuietGame quiet;
    Game& game = quiet.game;
    auto& screen = game->Get<ta::RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = mode, .width = 1280, .height = 720, .title = "Tank Arena"}));
    const double frame = 1.0 / 60;
    game->Step(frame);
    game->Step(frame);
    ASSERT_EQ(game->activeSceneName(), "Menu");

    game.Within([] { GlobalCanvas::Instance()->loadingScreenPanel->SetActive(true); });
    const auto first = dir / "boot-to-menu.png";
    screen.RequestScreenshot(first);
    game->Step(frame);
    ta::test::StepFor(0.5, frame, *game);
    const auto later = dir / "boot-to-menu-0.5s.png";
    screen.RequestScreenshot(later);
    game->Step(frame);
    std::cout << "frames saved: " << first.string() << ", " << later.string() << "\n";

    ta::test::Shot shot(first);
    ASSERT_TRUE(shot.ok()) << first;
    ASSERT_EQ(shot.w(), 1280);
    ASSERT_EQ(shot.h(), 720);
    const Rgba panel{18, 20, 26};  // the loading panel covers the whole screen, the menu under it
    for (auto [x, y] : {std::pair{2, 2}, {1277, 2}, {2, 717}, {1277, 717}, {640, 120}, {640, 600}})
        EXPECT_PRED3(ta::test::Near, shot.At(x, y), panel, 2) << x << ", " << y;
    const InkBox loading = WhiteInk(shot);
    ASSERT_GT(loading.count, 500) << "\"LOADING\" in white";
    EXPECT_NEAR((loading.x0 + loading.x1) / 2.0, 640, 8) << "centred";
    EXPECT_NEAR((loading.y0 + loading.y1) / 2.0, 360, 8);

    ta::test::Shot dotted(later);
    ASSERT_TRUE(dotted.ok()) << later;
    const InkBox withDot = WhiteInk(dotted);
    EXPECT_GT(withDot.width(), loading.width() + 10) << "\"LOADING .\" half a second later";
    EXPECT_FALSE(game.log->Contains(ta::LogLevel::Error, ""));
}

}  // namespace shell_test
