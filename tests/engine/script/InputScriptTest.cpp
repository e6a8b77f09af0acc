// What an input script's lines say, and the faults a script's author is told about by line.
#include <gtest/gtest.h>

#include "engine/script/InputScript.h"

namespace ta {
namespace {

using Kind = ScriptStep::Kind;

TEST(InputScript, EachCommandReadsItsArguments) {
    const auto steps = ParseInputScript(
        "# log in\n"
        "wait-for \"Login Button\"\n"
        "click \"Login Button\"   # the menu's\n"
        "\n"
        "click 640 360.5\r\n"
        "type \"Ada \\\"the first\\\"\"\n"
        "key Return\n"
        "keydown w\n"
        "hold Space 0.25\n"
        "keyup W\n"
        "wait 1.5\n"
        "wait-text \"Players: 2\" 12\n"
        "screenshot shots/menu.png\n"
        "screenshot /tmp/abs.png\n"
        "quit\n"
        "wait-gone LoadingScreenPanel 20\n"
        "wait-file cues/fire\n",
        "/scripts");
    // An ASSERT, because the checks below index the vector and would read past its end if steps
    // were missing.
    ASSERT_EQ(steps.size(), 15u);
    EXPECT_EQ(steps[0].kind, Kind::WaitFor);
    EXPECT_EQ(steps[0].name, "Login Button");
    // No time was written, so the step takes the default time-out.
    EXPECT_EQ(steps[0].seconds, kScriptWaitTimeout);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[1].kind, Kind::Click);
    // The comment behind the name holds an apostrophe, which must not be taken for part of the
    // command.
    EXPECT_EQ(steps[1].name, "Login Button");
    EXPECT_FALSE(steps[1].atPoint);
    EXPECT_TRUE(steps[2].atPoint);
    EXPECT_EQ(steps[2].x, 640);
    // This line ends in \r\n, and the carriage return must not spoil the last number. 360.5 is
    // exact in binary, so plain equality will do.
    EXPECT_EQ(steps[2].y, 360.5f);
    EXPECT_EQ(steps[2].line, 5);
    // In the script itself the inner quotes are written with a backslash, which must be gone from
    // the text.
    EXPECT_EQ(steps[3].text, "Ada \"the first\"");
    EXPECT_EQ(steps[4].kind, Kind::Key);
    EXPECT_EQ(steps[4].scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(steps[4].keycode, SDLK_RETURN);
    EXPECT_EQ(steps[5].kind, Kind::KeyDown);
    EXPECT_EQ(steps[5].scancode, SDL_SCANCODE_W);
    EXPECT_EQ(steps[5].keycode, SDLK_w) << "a letter is its key whatever its case";
    EXPECT_EQ(steps[6].kind, Kind::Hold);
    EXPECT_EQ(steps[6].scancode, SDL_SCANCODE_SPACE);
    EXPECT_EQ(steps[6].seconds, 0.25);
    EXPECT_EQ(steps[7].kind, Kind::KeyUp);
    EXPECT_EQ(steps[8].seconds, 1.5);
    EXPECT_EQ(steps[9].text, "Players: 2");
    EXPECT_EQ(steps[9].seconds, 12);
    EXPECT_EQ(steps[10].file, std::filesystem::path("/scripts/shots/menu.png")) << "from the script's folder";
    EXPECT_EQ(steps[11].file, std::filesystem::path("/tmp/abs.png"));
    EXPECT_EQ(steps[12].kind, Kind::Quit);
    EXPECT_EQ(Describe(steps[1]), "click \"Login Button\"");
    EXPECT_EQ(Describe(steps[6]), "hold Space 0.25");
    EXPECT_EQ(steps[13].kind, Kind::WaitGone);
    EXPECT_EQ(steps[13].name, "LoadingScreenPanel");
    EXPECT_EQ(steps[13].seconds, 20);
    EXPECT_EQ(steps[14].kind, Kind::WaitFile);
    EXPECT_EQ(steps[14].file, std::filesystem::path("/scripts/cues/fire"));
    EXPECT_EQ(steps[14].seconds, kScriptWaitTimeout);
    // Describe gives the step as resolved, not as typed: the path has its folder and the default
    // time-out appears as 30, though the line named neither.
    EXPECT_EQ(Describe(steps[14]), "wait-file /scripts/cues/fire 30");
}

TEST(InputScript, AFaultNamesItsLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"quit\njump 3\n", "line 2: unknown command \"jump\""},
        {"wait soon\n", "line 1: the time must be a number of 0 or more, not \"soon\""},
        {"wait -1\n", "line 1: the time must be a number"},
        {"wait 1e999\n", "line 1: the time must be a number"},
        {"\n\nkey Hyperdrive\n", "line 3: no key is named \"Hyperdrive\""},
        {"click \"Host\n", "line 1: a quote is not closed"},
        {"click \"Host\"x\n", "line 1: a blank must follow a closing quote"},
        {"click\n", "line 1: usage: click NAME | click X Y"},
        {"click 1 2 3\n", "line 1: usage: click NAME | click X Y"},
        {"type Ada Lovelace\n", "line 1: usage: type TEXT"},
        {"hold W\n", "line 1: usage: hold KEY SECONDS"},
        {"wait-for Lobby 10 more\n", "line 1: usage: wait-for NAME"},
        {"quit now\n", "line 1: usage: quit"},
        {"wait-gone\n", "line 1: usage: wait-gone NAME [SECONDS]"},
        {"wait-file cue soon\n", "line 1: the time-out must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            ParseInputScript(c.script);
            // Reached only if parsing did not throw. The failure is non-fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be read is reported with the same exception type as a bad line, so one
    // catch covers both.
    EXPECT_THROW(LoadInputScript("/nonexistent/script.txt"), InputScriptError);
}

}  // namespace
}  // namespace ta
