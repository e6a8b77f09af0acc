// The in-match screens drawn offscreen at 1280 x 720 and checked by pixel: the menu over the match,
// the scoreboard with three players, the death panel and each signal level.
#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/runtime/RuntimeTestSupport.h"

namespace {

using runtime_test::kFrame;
using runtime_test::Match;
using runtime_test::Peer;
using ta::net::FixedString64Bytes;
using ta::test::Rgba;
using ta::test::Shot;

class HudFrame : public ::testing::Test {
protected:
    Match m{2};
    // A folder of this process's own: runs of this test in other checkouts on the machine share /tmp.
    std::filesystem::path dir = UniqueDir();

    // Process ids are reused and a failed run leaves its folder behind, so old pictures are
    // cleared before the folder is made.
    static std::filesystem::path UniqueDir() {
        auto d = std::filesystem::temp_directory_path() / ("ta-runtime-hud-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }

    void SetUp() override {
        ASSERT_TRUE(m.Start());
        const char* names[] = {"Ada", "Brook", "Chen"};
        const char* colors[] = {"#ee3b32ff", "#25eedf", ""};
        // By kills the order is Chen 5, Ada 3, Brook 1, which puts client 1's own row last.
        const int kills[] = {3, 1, 5};
        const int deaths[] = {1, 3, 2};
        for (std::uint64_t id = 0; id < 3; ++id) {
            Peer& owner = id == 0 ? m.host() : m.client(static_cast<int>(id));
            // Each name is set in the game of the tank's owner, while kills, deaths and colour are
            // set in the host's game. Client 1, whose screen is drawn, has to receive the others'
            // values over the network.
            owner.Within([&] { owner.TankOf(id)->Username.SetValue(FixedString64Bytes(names[id])); });
            m.host().Within([&] {
                FX* fx = m.host().TankOf(id);
                fx->kills.SetValue(kills[id]);
                fx->deaths.SetValue(deaths[id]);
                fx->color.SetValue(FixedString64Bytes(colors[id]));
            });
        }
        // The relay's code as the matchmaking layer shows it; these links have none.
        for (Peer* p : {&m.host(), &m.client(1), &m.client(2)}) p->menu()->codeText->text = "K7QX2M";
        // Gives the values time to reach client 1 before its first picture. Only that client opens
        // a renderer, so every shot shows Brook's view.
        m.Step(0.3);
        ASSERT_TRUE(m.client(1).app->Get<ta::RenderSystem>().Open(
            {.mode = ta::RenderMode::Headless, .width = 1280, .height = 720, .title = "Tank Arena"}));
        m.Step(kFrame);
    }
    // Kept for a look when something failed.
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }
    // The request is met by the next frame drawn, so the step must come between it and reading the
    // file. A missing picture throws, because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    Shot Take(const std::string& name) {
        const auto file = dir / (name + ".png");
        m.client(1).app->Get<ta::RenderSystem>().RequestScreenshot(file);
        m.Step(kFrame);
        std::cout << "frame saved: " << file.string() << "\n";
        Shot shot(file);
        if (!shot.ok()) throw std::runtime_error("no frame in " + file.string());
        return shot;
    }
};

// Greenish and Reddish cannot both hold for one pixel: one needs green above 150, the other below
// 90. Ada's #ee3b32 is 238, 59, 50 and counts as red; Brook's #25eedf is 37, 238, 223 and has too
// much blue to count as green, so that swatch adds nothing to the row highlight.
bool Greenish(const Rgba& c) { return c.g > 150 && c.r < 110 && c.b < 110; }
bool Reddish(const Rgba& c) { return c.r > 170 && c.g < 90 && c.b < 90; }
bool Bright(const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST_F(HudFrame, TheMenuOverTheMatchThenTheScoreboardTheDeathPanelAndEachSignalLevel) {
    Peer& c = m.client(1);
    const Shot hud = Take("match-hud");
    EXPECT_GT(hud.Count(Bright, 500, 12, 780, 82), 150) << "the join code at the top";
    // Areas are left, top, right, bottom in pixels of the 1280 x 720 frame, so moving a widget
    // means changing them. A button's area is 64 x 64, about 4096 pixels, of which just over 200
    // must be brighter than a sum of 300 out of 765.
    EXPECT_GT(hud.Count([](const Rgba& p) { return p.r + p.g + p.b > 300; }, 1200, 16, 1264, 80), 200) << "menu button";
    EXPECT_GT(hud.Count([](const Rgba& p) { return p.r + p.g + p.b > 300; }, 1120, 16, 1184, 80), 200) << "scoreboard button";

    c.Within([&] { c.menu()->ScoreboardOpenBtn(); });
    m.Step(kFrame);
    const Shot board = Take("scoreboard-three-players");
    // The own row (Brook, third by kills) is the green one; the swatch of colourless Chen is red.
    EXPECT_GT(board.Count(Greenish, 240, 160, 1040, 640), 5000) << "highlighted own row";
    // Only the 60 pixel strip at the left edge of the board is searched, which keeps red elsewhere
    // in the rows out of the count.
    EXPECT_GT(board.Count(Reddish, 240, 160, 300, 640), 300) << "red swatches";
    // The scoreboard hides the menu buttons as well, so it is closed first; otherwise the hidden
    // button checked below would prove nothing about the death panel.
    c.Within([&] { c.menu()->ScoreboardCloseBtn(); });

    c.Within([&] {
        RespawnMenu* panel = c.deathPanel();
        // Nobody has died in this match, so the texts are filled in by hand, with Brook's own
        // numbers: 1 kill over 3 deaths is 0.33.
        panel->kills->text = "1";
        panel->deaths->text = "3";
        panel->kd->text = "0.33";
        panel->gameObject().SetActive(true);
    });
    m.Step(kFrame);
    const Shot death = Take("death-panel");
    EXPECT_GT(death.Count([](const Rgba& p) { return p.r > 200 && p.g < 140; }, 360, 150, 920, 240), 200)
        << "the red title";
    EXPECT_GT(death.Count(Bright, 490, 480, 790, 570), 10000) << "the respawn button";
    // The same area and threshold gave more than 200 pixels in the first picture, so zero means
    // that the button is gone and that nothing bright of the match shows through there.
    EXPECT_EQ(death.Count([](const Rgba& p) { return p.r + p.g + p.b > 300; }, 1200, 16, 1264, 80), 0)
        << "menu button hidden";
    c.Within([&] { c.deathPanel()->gameObject().SetActive(false); });

    // Ordered from slowest to fastest, so that the index is the signal level: 500 is level 0 and
    // 50 is level 3.
    const float pingTimes[] = {500, 300, 150, 50};
    for (int level = 0; level < 4; ++level) {
        c.Within([&] { c.pinger()->ArrangeSprites(pingTimes[level]); });
        m.Step(kFrame);
        const Shot ping = Take("ping-level-" + std::to_string(level));
        const int green = ping.Count(Greenish, 1040, 16, 1104, 80);
        const int red = ping.Count(Reddish, 1040, 16, 1104, 80);
        // Only the two ends are checked by colour, comparing red with green rather than using
        // fixed counts. Levels 1 and 2 just have to produce a readable picture.
        if (level == 0) {
            EXPECT_GT(red, green) << "one red bar";
        }
        if (level == 3) {
            EXPECT_GT(green, red) << "four green bars";
        }
    }
}

}  // namespace
