// Every state of the main menu drawn at 1280 x 720 (and the menu and join panel at two other sizes),
// driven through its buttons against the real daemon; the frames are saved for a person to look at
// (TA_MENU_SHOTS names the folder, else a temporary one).

#include <cstdlib>
#include <iostream>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDriver.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace menu_test {
namespace {

// Walks one game through the main menu by its buttons and saves a numbered picture of each state
// it stops at. Six other signed-in users create lobbies first, so the join panel has rows to show.
// Press clicks a button and lets 0.2 s of virtual time pass; Shot lets animations end, requests a
// file, steps one frame and reads the file back. The steps build on each other: a panel is closed
// before the next one is opened, and where the daemon has to answer, the test waits for the log
// line.
std::filesystem::path ShotsDir() {
    // A variable that is set but empty counts as unset, so the pictures then go to the test's own
    // folder.
    if (const char* dir = std::getenv("TA_MENU_SHOTS"); dir && *dir) {
        std::filesystem::create_directories(dir);
        return dir;
    }
    return ta::test::CaseDir();
}

// The 0.2 s are two frames of 0.1 s, enough for the quit panel, which opens a tenth of a second
// after its button. A failed ASSERT here leaves only this helper; the test itself goes on with the
// next step.
void Press(Player& p, const char* path) {
    ta::Transform* t = MenuPath(*p.app, path);
    ASSERT_NE(t, nullptr) << path;
    ASSERT_TRUE(ta::ui::Click(*p.app, *t)) << path;
    p.Advance(0.2, 0.1);
}

void Shot(Player& p, const std::filesystem::path& dir, const std::string& name) {
    p.Advance(0.5, 0.1);  // the short animations end
    const auto file = dir / (name + ".png");
    p.app->Get<ta::RenderSystem>().RequestScreenshot(file);
    // The request has to come before this step, because the frame drawn here is the one that is
    // saved.
    p.app->Step(1.0 / 60);
    ta::test::Shot shot(file);
    ASSERT_TRUE(shot.ok()) << file;
    std::cout << "menu state: " << file.string() << "\n";
}

TEST(MenuShots, EveryStateOfTheMenu) {
    Daemon daemon;
    // Matches to list, more than the list shows at once.
    std::vector<std::unique_ptr<ta::services::test::SdkApp>> others;
    ta::services::test::TempDir dir;
    for (const char* code : {"KQ7M2X", "ZP4HT9", "B3RT7Q", "M4XW2P", "TT9K4R", "H8CV2N"}) {
        others.push_back(std::make_unique<ta::services::test::SdkApp>(daemon.address(), dir / code, code));
        others.back()->SignIn();
        others.back()->Await(others.back()->lobby.CreateLobby(code, 4));
    }
    const auto out = ShotsDir();
    Player p(daemon.address(), "shots");
    auto& screen = p.app->Get<ta::RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = ta::RenderMode::Headless, .width = 1280, .height = 720}));
    p.Advance(2.0 / 60, 1.0 / 60);
    Shot(p, out, "01-loading");
    ASSERT_TRUE(p.Ready());
    Shot(p, out, "02-login");

    ASSERT_TRUE(ta::ui::Click(*p.app, *MenuPath(*p.app, "Username")));
    ta::ui::TypeText(*p.app, "Rook");
    Press(p, "LoginPanel/LoginBtn");
    ASSERT_TRUE(p.Poll([&] { return p.log->Contains(ta::LogLevel::Info, "Player name set to: "); }));
    Press(p, "TutorialPanel/CloseTutorialBtn");  // the first login opens the tutorial
    Shot(p, out, "03-menu");
    Press(p, "ChangeUsrnmBtn/ChangeNameBtn");
    Shot(p, out, "04-change-name");
    Press(p, "ChangeUsrnmUI/CancelNameBtn");
    Press(p, "ChangeUsrnmBtn/TankColorBtn");
    Shot(p, out, "05-tank-colour");
    Press(p, "ChangeUsrnmBtn/TankColorBtn");
    Press(p, "MenuBtns/HostBtn");
    Press(p, "StartHostUI/PrivateGameBtn");
    Shot(p, out, "06-host");
    Press(p, "BackToMenuBtn");
    Press(p, "MenuBtns/JoinBtn");
    // One line for the six lobbies made above; a picture taken earlier could show an empty list.
    ASSERT_TRUE(p.Poll([&] { return p.log->Contains(ta::LogLevel::Info, "Lobbies: 6"); }));
    Shot(p, out, "07-join");
    Press(p, "ConnectClientUI/ScrollDownBtn");
    Shot(p, out, "07b-join-scrolled");
    Press(p, "BackToMenuBtn");
    Press(p, "MenuBtns/TutorialBtn");
    Shot(p, out, "08-tutorial-1");
    Press(p, "TutorialPanel/Panel1/NextBtn");
    Shot(p, out, "09-tutorial-2");
    Press(p, "TutorialPanel/CloseTutorialBtn");
    Press(p, "MenuBtns/QuitBtn");
    Shot(p, out, "10-quit");
    Press(p, "QuitConfirmUI/Box/CancelQuitBtn");

    screen.Resize(1920, 1080);
    Shot(p, out, "11-menu-1920x1080");
    screen.Resize(800, 600);
    Press(p, "MenuBtns/JoinBtn");
    // The log still holds the line of the first listing, so only a count of 2 proves that this
    // second opening of the panel got its answer.
    ASSERT_TRUE(p.Poll([&] { return p.log->Count(ta::LogLevel::Info, "Lobbies: 6") == 2; }));
    Shot(p, out, "12-join-800x600");
    screen.Resize(1280, 720);
    Press(p, "BackToMenuBtn");
    Press(p, "MenuBtns/HostBtn");
    Press(p, "StartHostUI/StartHostBtn");
    p.app->Step(1.0 / 60);
    Shot(p, out, "13-hosting-loading");
}

}  // namespace
}  // namespace menu_test
