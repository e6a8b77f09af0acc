// The game executable played by an input script (TANKARENA_SCRIPT), as a process test drives it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/RawSocket.h"

namespace ta::test {
namespace {

using namespace std::chrono_literals;

TEST(GameScript, TheGamePlaysItsScriptAndExitsByHowItWent) {
    struct Case {
        const char* name;
        const char* script;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        // Nothing of the menu's own: its scene data is the menu's to change.
        {"played", "wait 0.5\nscreenshot shots/menu.png\nclick 640 360\nquit\n", 0, "Script: done"},
        {"a wait runs out", "wait 0.2\nwait-for NoSuchButton 0.5\nquit\n", 1,
         "ERROR [tankarena] Script: line 2: wait-for \"NoSuchButton\" 0.5: no active object"},
        {"unreadable", "wait 1\njump\n", 2, "ERROR [tankarena] Script: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto script = dir.path / "script.txt";
        std::ofstream(script) << c.script;
        RawSocket nothingThere(false);
        ChildProcess game({TA_GAME_BINARY},
                          {"XDG_DATA_HOME=" + dir.path.string(), "TANKARENA_HEADLESS=1",
                           "TANKARENA_SERVICES=" + nothingThere.Url(""), "TANKARENA_SCRIPT=" + script.string()});
        EXPECT_EQ(game.Wait(60s), c.exitCode) << game.Log();
        EXPECT_NE(game.Log().find(c.logged), std::string::npos) << game.Log();
        EXPECT_EQ(std::filesystem::exists(dir.path / "shots" / "menu.png"), c.exitCode == 0);
    }
}

}  // namespace
}  // namespace ta::test
