// The death panel keeps the in-match menu's buttons out of the way while it is shown, and only
// ever touches the menu of the running match.
#include "tests/game/runtime/RuntimeTestSupport.h"

namespace {

using runtime_test::kFrame;
using runtime_test::Match;
using runtime_test::Peer;

// Toggles the panel's object directly, so no tank has to die; whatever the buttons do next comes
// from the panel being activated or deactivated.
void ShowPanel(Peer& p, bool shown) {
    p.Within([&] { p.deathPanel()->gameObject().SetActive(shown); });
}

// Reads one button for both, after expecting that the two agree. A mismatch fails the test but
// still returns a value. The menu is dereferenced unchecked, so the peer must be in a started
// match.
bool ButtonsShown(Peer& p) {
    RuntimeMenu& menu = *p.menu();
    EXPECT_EQ(menu.menuBtn->activeSelf(), menu.scoreBoardBtn->activeSelf());
    return menu.menuBtn->activeSelf();
}

// The panel and the menu in one scene, in either start order, without a network.
void StartInOrder(bool panelFirst) {
    auto app = ta::test::MakeApp("order");
    auto log = ta::test::Capture(*app);
    RuntimeMenu* menu = nullptr;
    RespawnMenu* panel = nullptr;
    // The scene's builder fills both pointers when the scene is loaded below. It captures locals
    // by reference, so the load has to happen before this function returns.
    app->RegisterScene("Game", [&](ta::App& a) {
        const auto addPanel = [&] { panel = &a.CreateGameObject("DeathPanel").AddComponent<RespawnMenu>(); };
        if (panelFirst) addPanel();
        menu = &a.CreateGameObject("RuntimeMenu").AddComponent<RuntimeMenu>();
        menu->menuBtn = &a.CreateGameObject("MenuBtn");
        menu->scoreBoardBtn = &a.CreateGameObject("ScoreBoardBtn");
        menu->codeText = &a.CreateGameObject("Code").AddComponent<ta::Text>();
        if (!panelFirst) addPanel();
    });
    app->LoadSceneNow("Game");
    // The checks come after one frame, so both components have had their start, in the order in
    // which they were added.
    app->Step(kFrame);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_TRUE(menu->menuBtn->activeSelf());
    EXPECT_TRUE(menu->scoreBoardBtn->activeSelf());
    EXPECT_FALSE(log->Contains(ta::LogLevel::Error, "")) << (panelFirst ? "panel first" : "menu first");
}

TEST(DeathPanel, EitherStartOrderLeavesThePanelHiddenAndTheButtonsShown) {
    StartInOrder(true);
    StartInOrder(false);
}

TEST(DeathPanel, ShownItHidesTheMenuButtonsAndHiddenItShowsThemAgain) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(ButtonsShown(m.host()));
    ShowPanel(m.host(), true);
    EXPECT_FALSE(ButtonsShown(m.host()));
    ShowPanel(m.host(), false);
    EXPECT_TRUE(ButtonsShown(m.host()));
}

// Both matches run in the same Match object, so anything the panel kept from the first menu would
// still be around in the second.
TEST(DeathPanel, ASecondMatchNeverTouchesTheFirstMatchsMenu) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    m.host().Within([&] { m.host().menu()->ConfrimQuit(); });
    ASSERT_TRUE(m.StepUntil([&] { return m.host().scene() == "Menu"; }));
    // Checked before the second start, because afterwards a new menu would hide one left over from
    // the first match.
    EXPECT_EQ(m.host().menu(), nullptr) << "the first match's menu is gone";
    ASSERT_TRUE(m.Start());
    EXPECT_FALSE(m.host().deathPanel()->gameObject().activeSelf());
    EXPECT_TRUE(ButtonsShown(m.host()));
    EXPECT_FALSE(m.host().log->Contains(ta::LogLevel::Error, ""));
}

// Two things hide the buttons here, and they are not counted: closing the scoreboard brings the
// buttons back although the panel is still active.
TEST(DeathPanel, ScoreboardOpenAtDeathKeepsTheButtonsHiddenUntilItCloses) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    RuntimeMenu& menu = *m.host().menu();
    m.host().Within([&] { menu.ScoreboardOpenBtn(); });
    ShowPanel(m.host(), true);
    EXPECT_FALSE(ButtonsShown(m.host()));
    m.host().Within([&] { menu.ScoreboardCloseBtn(); });
    EXPECT_TRUE(ButtonsShown(m.host())) << "closing the scoreboard shows them while the panel stays";
    EXPECT_TRUE(m.host().deathPanel()->gameObject().activeSelf());
}

}  // namespace
