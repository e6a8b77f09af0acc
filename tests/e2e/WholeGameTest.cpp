// The whole game as players and an operator see it: the real tankarena-services daemon and three
// tankarena processes (headless), each played from outside by an input script through the game's
// own input and UI. Three players log in; the first hosts a public match of 4, the second joins from
// the server list and the third by the typed code; in the fight, the second shoots the host's tank
// until it is destroyed and the host respawns; everyone looks at the scoreboard, and the host ends the
// match. Every
// game ends in the menu and exits 0, and the lobby is gone from the daemon. Each process saves a
// screenshot of every step under this test's build folder (shots/<case>/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/WholeGameScripts.h"
#include "tests/services/server/ApiClient.h"
#include "tests/services/server/DaemonProcess.h"
#include "tests/support/ChildProcess.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using ta::test::ChildProcess;

class WholeGame : public ::testing::Test {
protected:
    ta::test::TempDir dir;
    ta::services::test::DaemonProcess daemon;
    // A folder per case: CTest runs the cases at once, and each empties its own folder first.
    const std::filesystem::path shots =
        std::filesystem::current_path() / "shots" / ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override {
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        std::filesystem::create_directories(dir.path / "cues");
    }

    // A game on the daemon, with a data folder of its own (a player of its own), playing `script`.
    std::unique_ptr<ChildProcess> Game(const std::string& who, const std::string& script) {
        const auto file = dir.path / (who + ".txt");
        std::ofstream(file) << script;
        // The scripts save under shots/ beside themselves: that is this test's folder.
        std::filesystem::remove(dir.path / "shots");
        std::filesystem::create_directory_symlink(shots, dir.path / "shots");
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{TA_GAME_BINARY},
            std::vector<std::string>{"XDG_DATA_HOME=" + (dir.path / who).string(), "TANKARENA_HEADLESS=1",
                                     "TANKARENA_SERVICES=http://127.0.0.1:" + std::to_string(daemon.HttpPort()),
                                     "TANKARENA_SCRIPT=" + file.string(), "TANKARENA_ADS_CLOSE_AFTER=1.5"});
    }
    void Cue(const std::string& name) { std::ofstream(dir.path / "cues" / name) << ""; }
    // True once the game has saved that step's screenshot (the step is done).
    bool Shot(const ChildProcess& game, const std::string& file, std::chrono::seconds within) const {
        return game.WaitForLog("Screenshot saved: " + (dir.path / "shots" / file).string(), within);
    }

    void Play(bool fight);

    // The public lobbies the daemon lists now, as any signed-in player would see them.
    std::string Lobbies() {
        ta::services::test::ApiClient api("127.0.0.1", daemon.HttpPort());
        const auto player = api.SignIn();
        return api.Call("GET", "/v1/lobbies", "", player.sessionToken).body;
    }
};

void WholeGame::Play(bool fight) {
    auto ada = Game("ada", HostScript(fight));
    ASSERT_TRUE(ada->WaitForLog("Lobby created: ", 90s)) << ada->Log();
    std::smatch m;
    const std::string hostLog = ada->Log();
    ASSERT_TRUE(std::regex_search(hostLog, m, std::regex("Join code: ([A-Z0-9]+)"))) << hostLog;
    const std::string code = m[1];
    EXPECT_NE(Lobbies().find("\"name\":\"" + code + "\""), std::string::npos) << Lobbies();

    auto cy = Game("cy", CodeJoinerScript(code));
    auto bea = Game("bea", ListJoinerScript(fight));
    // Each cue once the step it waits on has shown in that game's log.
    ASSERT_TRUE(Shot(*cy, "cy-05-clear.png", 120s)) << cy->Log();
    Cue("cy-clear");
    if (fight) {
        ASSERT_TRUE(Shot(*ada, "ada-07-respawned.png", 150s)) << ada->Log() << bea->Log();
    } else {
        ASSERT_TRUE(Shot(*bea, "bea-05-match.png", 120s)) << bea->Log();
    }
    Cue("scores");
    ASSERT_TRUE(Shot(*bea, "bea-07-scoreboard.png", 60s)) << bea->Log();
    ASSERT_TRUE(Shot(*cy, "cy-06-scoreboard.png", 60s)) << cy->Log();
    ASSERT_TRUE(bea->WaitForLog("wait-for \"HostBtn\"", 30s) && cy->WaitForLog("wait-for \"HostBtn\"", 30s));
    Cue("quit");

    for (auto* game : {ada.get(), bea.get(), cy.get()}) {
        EXPECT_EQ(game->Wait(120s), 0) << game->Log();
        // The last steps wait for the menu's host button: every game ended in "Menu".
        EXPECT_TRUE(game->WaitForLog("Script: done", 1s)) << game->Log();
        EXPECT_EQ(game->Log().find("Dropped a malformed message"), std::string::npos) << game->Log();
    }
    EXPECT_NE(daemon.Log().find("deleted by"), std::string::npos) << daemon.Log();
    EXPECT_EQ(Lobbies().find(code), std::string::npos) << "the lobby is gone";
    std::vector<std::string> expected = {"ada-08-scoreboard.png", "ada-10-menu.png", "bea-04-list.png",
                                         "bea-08-menu.png", "cy-04-code.png", "cy-07-menu.png"};
    if (fight) expected.insert(expected.end(), {"ada-06-destroyed.png", "bea-06-fired.png"});
    for (const std::string& shot : expected) EXPECT_TRUE(std::filesystem::exists(shots / shot)) << shot;
}

// The whole road with a tank destroyed and respawned on the way.
TEST_F(WholeGame, ThreePlayersHostJoinFightRespawnAndGoBackToTheMenu) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Under the sanitizers three games' frames run several times slower, and a volley aimed by timing
    // no longer meets its target; the fight runs in the plain build, the rest of the road in both.
    GTEST_SKIP() << "the scripted fight is timed for a build without sanitizers";
#endif
#endif
    Play(true);
}

// The same without the fight: everyone in, the scoreboard, the host's quit.
TEST_F(WholeGame, ThreePlayersHostJoinLookAtTheScoreboardAndGoBackToTheMenu) { Play(false); }

}  // namespace
}  // namespace e2e
