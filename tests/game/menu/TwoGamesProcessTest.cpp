// Two tankarena processes on one machine, played by input scripts: the first starts the embedded
// daemon and hosts, the second finds that daemon, signs in as another player, picks the match from the
// server list and joins it through the relay.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using ta::test::ChildProcess;

// Logs in; a click in the top right corner first closes an ad that the start may show.
std::string LogIn(const std::string& name) {
    return "wait-for LoginBtn 30\nwait 1\nclick 1240 40\nwait 0.5\nclick Username\ntype \"" + name +
           "\"\nclick LoginBtn\nwait 2\n";
}

TEST(TwoGames, OneHostsAndTheOtherJoinsFromTheServerListThroughTheFirstsDaemon) {
    ta::test::TempDir dir;
    // Both games share one user folder, as two windows of one player's machine do; not the first run.
    std::filesystem::create_directories(dir.path / "tankarena");
    std::ofstream(dir.path / "tankarena" / "prefs.json") << "{\n  \"firstLaunch\": 1\n}\n";
    std::ofstream(dir.path / "host.txt") << LogIn("Alpha") << "click HostBtn\nclick StartHostBtn\n";
    std::ofstream(dir.path / "join.txt") << LogIn("Bravo")
                                         << "click JoinBtn\nwait 2\nclick ServerInstanceBtn(Clone)\nwait 6\nquit\n";
    const std::vector<std::string> environment = {
        "XDG_DATA_HOME=" + dir.path.string(), "TANKARENA_HEADLESS=1", "TANKARENA_SERVICES=",
        "TANKARENA_EMBEDDED_PORTS=" + std::to_string(ta::test::FreeTcpPort()) + "," +
            std::to_string(ta::test::FreeUdpPort())};
    const auto with = [&](const char* script) {
        auto env = environment;
        env.push_back("TANKARENA_SCRIPT=" + (dir.path / script).string());
        return env;
    };

    ChildProcess host({TA_GAME_BINARY}, with("host.txt"));
    ASSERT_TRUE(host.WaitForLog("Lobby created: ", 60s)) << host.Log();
    ChildProcess guest({TA_GAME_BINARY}, with("join.txt"));
    EXPECT_EQ(guest.Wait(90s), 0) << guest.Log();
    EXPECT_NE(guest.Log().find("Lobbies: 1"), std::string::npos) << guest.Log();
    EXPECT_TRUE(host.WaitForLog("to client 1", 10s)) << "the host gave the guest's tank its colour\n" << host.Log();
    host.Signal(SIGTERM);
    EXPECT_EQ(host.Wait(30s), 0) << host.Log();

    EXPECT_NE(host.Log().find("[services] listening: "), std::string::npos) << "the first runs the daemon";
    EXPECT_EQ(guest.Log().find("[services] listening: "), std::string::npos) << "the second uses the first's";
    // Two players: each game held its own session file.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "tankarena" / "services-session.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "tankarena" / "services-session-2.json"));
    EXPECT_NE(host.Log().find("Player name set to: Alpha#"), std::string::npos);
    EXPECT_NE(guest.Log().find("Player name set to: Bravo#"), std::string::npos);
}

}  // namespace
