// The game executable as a player or an operator runs it: SIGTERM and SIGINT end it cleanly, headless or
// in a window, and the game and the daemon it embeds write one log in one line format.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace ta::test {
namespace {

using namespace std::chrono_literals;

const std::regex kLogLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (DEBUG|INFO|WARNING|ERROR) \[([^\]]+)\] .*)");

struct Stop {
    const char* name;
    int signal;
    bool window;
};

TEST(GameProcess, ASignalStopsTheGameAndItsEmbeddedServicesAndExitsZero) {
    const char* display = std::getenv("DISPLAY");
    for (const Stop run : {Stop{"SIGTERM headless", SIGTERM, false}, Stop{"SIGINT headless", SIGINT, false},
                           Stop{"SIGTERM in a window", SIGTERM, true}}) {
        SCOPED_TRACE(run.name);
        if (run.window && !(display && *display)) {
            ADD_FAILURE() << "needs an X display: run the tests under xvfb-run";
            continue;
        }
        TempDir data;
        const std::string ports = std::to_string(FreeTcpPort()) + "," + std::to_string(FreeUdpPort());
        std::vector<std::string> env = {"XDG_DATA_HOME=" + data.path.string(), "TANKARENA_SERVICES=",
                                        "TANKARENA_PROBE_URL=", "TANKARENA_EMBEDDED_PORTS=" + ports};
        if (run.window) {
            // The X libraries keep allocations to the end of the process (see the window tests).
            env.insert(env.end(), {"TANKARENA_HEADLESS=", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
        } else {
            env.push_back("TANKARENA_HEADLESS=1");
        }
        ChildProcess game({TA_GAME_BINARY}, env);
        ASSERT_TRUE(game.WaitForLog("listening: http 127.0.0.1:" + ports.substr(0, ports.find(',')), 30s))
            << game.Log();
        ASSERT_TRUE(game.WaitForLog("Renderer: ", 30s)) << game.Log();
        // The menu signs in and the first launch is noted: a session and preferences to keep.
        const auto folder = data.path / "tankarena";
        const auto session = folder / "services-session.json";
        const auto prefs = folder / "prefs.json";
        for (auto until = std::chrono::steady_clock::now() + 30s;
             !(std::filesystem::exists(session) && std::filesystem::exists(prefs)) &&
             std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(300ms);  // some frames of the menu

        game.Signal(run.signal);
        EXPECT_EQ(game.Wait(30s), 0) << game.Log();
        const std::string log = game.Log();
        EXPECT_NE(log.find(run.signal == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping"), std::string::npos)
            << log;
        EXPECT_NE(log.find(" INFO [services] stopped"), std::string::npos) << log;
        // The player store closed as it should: its write-ahead log is folded into the database and gone.
        const auto store = folder / "services.db";
        EXPECT_TRUE(std::filesystem::exists(store));
        EXPECT_FALSE(std::filesystem::exists(store.string() + "-wal"));
        for (const auto& kept : {session, prefs}) {
            EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
            EXPECT_GT(std::filesystem::exists(kept) ? std::filesystem::file_size(kept) : 0, 0u) << kept;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left over: " << entry.path();

        if (run.window) continue;  // the GL driver may add lines of its own
        std::istringstream lines(log);
        std::set<std::string> sources;
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            const bool ok = std::regex_match(line, m, kLogLine);
            EXPECT_TRUE(ok) << line;
            if (ok) sources.insert(m[2]);
        }
        EXPECT_EQ(sources, (std::set<std::string>{"services", "tankarena"}));
    }
}

}  // namespace
}  // namespace ta::test
