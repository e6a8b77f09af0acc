// A script played into an App with buttons, a field and the input system, as a player would play it:
// through the App's own event listeners, one step a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/App.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

// Every Step in these tests advances the App by this much, so times in scripts turn into frame
// counts: 0.25 s is 15 frames.
constexpr double kFrame = 1.0 / 60;

// Counts the frames in which the input system has each watched key down.
struct KeyWatch : Component {
    int wFrames = 0;
    int spaceFrames = 0;
    void Update() override {
        const Keyboard& keys = app().Get<InputSystem>().keyboard();
        // IsPressed adds 1 or 0, so the total is the number of frames with the key down, not the
        // number of presses.
        wFrames += keys.IsPressed(SDL_SCANCODE_W);
        spaceFrames += keys.IsPressed(SDL_SCANCODE_SPACE);
    }
};

// Builds a small UI for scripts to act on and records what reaches it. The raw pointers refer to
// objects owned by the App: they dangle once it is reset and are valid again only after SetUp has
// run on a new one.
class ScriptedInputTest : public ::testing::Test {
protected:
    // Declared before `log`, whose initialiser needs it.
    std::unique_ptr<App> app = test::MakeApp("script");
    std::shared_ptr<CaptureSink> log = test::Capture(*app);
    Button* yes = nullptr;
    InputField* name = nullptr;
    Text* status = nullptr;
    KeyWatch* keys = nullptr;
    int yesClicks = 0;
    int noClicks = 0;
    // The texts passed to onEndEdit, in order, so an edit that ended twice would show up as two
    // entries.
    std::vector<std::string> ends;

    void SetUp() override {
        // In the game's order: the pump, the script right after it, then the input actions.
        app->Get<PlatformEvents>();
        app->Get<ScriptedInput>();
        app->Get<InputSystem>();
        auto& canvas = ui::CreateCanvas(*app, "Canvas");
        Transform& root = canvas.transform();
        yes = &ui::CreateButton(root, "Yes", "Yes", RectDef::At({0.5f, 0.5f}, {-150, 0}, {200, 60}));
        // Measured from the centre, this button spans x 50 to 250 and y -30 to 30. The cover made
        // below spans 30 to 270 and -50 to 50, so it hides all of "No" and stays 80 units clear of
        // "Yes", whose right edge is at -50.
        auto& no = ui::CreateButton(root, "No", "No", RectDef::At({0.5f, 0.5f}, {150, 0}, {200, 60}));
        name = &ui::CreateInputField(root, "Name", "Your name", RectDef::At({0.5f, 0.5f}, {0, 120}, {400, 60}));
        status = &ui::CreateText(root, "Status", "", RectDef::At({0.5f, 0.5f}, {0, -120}, {600, 60}));
        // A panel over the "No" button, as a dialog would lie over it.
        ui::CreatePanel(root, "Cover", Color(0, 0, 0, 0.5f), RectDef::At({0.5f, 0.5f}, {150, 0}, {240, 100}));
        // The count is raised before it is shown, so the first click reads "clicked 1". Scripts
        // wait for this text.
        yes->onClick.AddListener([this] { status->text = "clicked " + std::to_string(++yesClicks); });
        no.onClick.AddListener([this] { ++noClicks; });
        name->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        keys = &app->CreateGameObject("Keys").AddComponent<KeyWatch>();
    }
    // The listeners hold `this`, and members are destroyed in reverse order, so without the reset
    // the App would outlive the counters and `ends` that its listeners write to.
    void TearDown() override { app.reset(); }

    ScriptedInput& script() { return app->Get<ScriptedInput>(); }
    void Play(const std::string& text, const std::filesystem::path& folder = {}) {
        script().Play(ParseInputScript(text, folder));
    }
    // Frames until the script has ended; the frames it took.
    int RunScript(int most = 600) {
        // The limit of 600 frames, 10 s of game time, keeps a script that never ends from hanging
        // the test run. Callers then find it still running.
        int frames = 0;
        while (script().running() && frames < most) {
            app->Step(kFrame);
            ++frames;
        }
        return frames;
    }
};

TEST_F(ScriptedInputTest, ClicksTypesPressesKeysWaitsAndSavesTheScreen) {
    const auto dir = test::CaseDir();
    // The script takes a screenshot, which needs a screen that draws. The other tests here open
    // none.
    ASSERT_TRUE(app->Get<RenderSystem>().Open({.mode = RenderMode::Headless, .width = 1280, .height = 720}));
    Play(R"(wait-for Yes
click Name
type "Ada Lovelace"
key Return
click Yes
wait-text "clicked 1" 1
hold W 0.25
keydown Space
wait 0.1
keyup Space
screenshot menu.png
click Yes
quit
)",
         dir);
    RunScript();

    EXPECT_FALSE(script().failed());
    EXPECT_EQ(name->text(), "Ada Lovelace");
    EXPECT_EQ(ends, (std::vector<std::string>{"Ada Lovelace"})) << "Return ended the edit";
    EXPECT_EQ(yesClicks, 2);
    EXPECT_EQ(status->text, "clicked 2");
    // 0.25 s and 0.1 s of frames of 1/60 s, give or take the frame of the press.
    EXPECT_NEAR(keys->wFrames, 15, 1);
    EXPECT_NEAR(keys->spaceFrames, 6, 1);
    // The script has no "keyup W": hold must release the key itself when its time is up.
    EXPECT_FALSE(app->Get<InputSystem>().keyboard().IsPressed(SDL_SCANCODE_W));
    EXPECT_TRUE(std::filesystem::exists(dir / "menu.png"));
    EXPECT_TRUE(app->application.quitRequested);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Script: line 5: click \"Yes\""));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Script: done"));
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

TEST_F(ScriptedInputTest, AClickAtAPointGoesWhereAPlayersWouldAndOneStepTakesAFrame) {
    auto rect = app->Get<UiSystem>().ScreenRectOf(yes->gameObject());
    ASSERT_TRUE(rect);
    // A point 5 px in from the button's corner. The cast cuts off less than a pixel, so the point
    // stays inside the button.
    const std::string at = std::to_string(static_cast<int>(rect->x + 5)) + " " + std::to_string(static_cast<int>(rect->y + 5));
    Play("click " + at + "\nclick " + at + "\nclick 5 5\n");
    app->Step(kFrame);
    EXPECT_EQ(yesClicks, 1);
    app->Step(kFrame);
    EXPECT_EQ(yesClicks, 2);
    app->Step(kFrame);
    // The script ends in the same frame as its last step, so three clicks take exactly three
    // frames.
    EXPECT_FALSE(script().running());
    EXPECT_FALSE(script().failed()) << "a click on a point that holds nothing is a player's miss";
    EXPECT_FALSE(app->application.quitRequested) << "without quit the game goes on";
}

// A panel that covers a button until the game is ready, and a cue that another process leaves: the
// script waits on both, however long they take, and clicks only then.
TEST_F(ScriptedInputTest, WaitsUntilAnObjectIsGoneAndUntilAFileIsThere) {
    const auto dir = test::CaseDir();
    // A cue left by an earlier run would end the wait at once.
    std::filesystem::remove(dir / "cue");
    GameObject* panel = app->Find("Cover");
    ASSERT_NE(panel, nullptr);
    Play("wait-gone Cover 5\nclick No\nwait-file cue 5\nclick Yes\n", dir);
    // Thirty frames are 0.5 s, well within the 5 s time-out of the step, so a script that is still
    // waiting has not failed.
    for (int i = 0; i < 30; ++i) app->Step(kFrame);
    EXPECT_EQ(noClicks, 0) << "still covered: the script waits";
    // Deactivating is enough for wait-gone; the object need not be destroyed.
    panel->SetActive(false);
    for (int i = 0; i < 30; ++i) app->Step(kFrame);
    EXPECT_EQ(noClicks, 1);
    EXPECT_EQ(yesClicks, 0) << "no cue yet";
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // frame runs.
    std::ofstream(dir / "cue") << "";
    RunScript();
    EXPECT_EQ(yesClicks, 1);
    EXPECT_FALSE(script().failed());
}

TEST_F(ScriptedInputTest, AStepThatCannotBeDoneFailsTheScriptAndQuits) {
    struct Case {
        const char* script;
        const char* error;
        double notBefore;  // seconds the script still runs
    };
    // `error` is the beginning of the logged message. `notBefore` lies 0.05 s, three frames, under
    // the script's own waiting time: 0.1 + 0.5 = 0.6 s gives 0.55. A zero sets no lower bound. The
    // case with "keydown W" fails with the key still held, which the last check of the loop relies
    // on.
    const Case cases[] = {
        {"click Yes\nclick No\nclick Yes\n", "Script: line 2: click \"No\": the click at", 0},
        {"click Missing\n", "Script: line 1: click \"Missing\": no active object of that name", 0},
        {"wait 0.1\nwait-for Missing 0.5\n", "Script: line 2: wait-for \"Missing\" 0.5: no active object", 0.55},
        {"wait-text \"clicked 9\" 0.3\n", "Script: line 1: wait-text \"clicked 9\" 0.3: no shown text", 0.25},
        {"keydown W\nclick Missing\n", "Script: line 2:", 0},
        {"wait-gone Cover 0.4\n", "Script: line 1: wait-gone \"Cover\" 0.4: an active object", 0.35},
        {"wait-file /nonexistent/cue 0.3\n", "Script: line 1: wait-file /nonexistent/cue 0.3: the file did not", 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The fixture has already been set up once, so each case tears that App down and builds a
        // new one. The order matters: SetUp works on `app`, so it must exist first, and the log
        // has to be captured again or it would still belong to the old App.
        TearDown();
        app = test::MakeApp("script");
        log = test::Capture(*app);
        yesClicks = noClicks = 0;
        SetUp();
        Play(c.script);
        const int frames = RunScript();
        EXPECT_TRUE(script().failed());
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        // The small allowance absorbs rounding when the product lands on the bound, as 33 frames
        // of 1/60 s do on 0.55.
        EXPECT_GE(frames * kFrame, c.notBefore - 1e-9);
        // None of these scripts contains quit, so the request can only come from the failure.
        EXPECT_TRUE(app->application.quitRequested);
        EXPECT_EQ(noClicks, 0) << "the cover took the click";
        EXPECT_LE(yesClicks, 1) << "nothing after the failed step runs";
        // Gives the release one more frame to reach the keyboard before the key is checked.
        app->Step(kFrame);
        EXPECT_FALSE(app->Get<InputSystem>().keyboard().IsPressed(SDL_SCANCODE_W)) << "held keys are let go";
    }
}

}  // namespace
}  // namespace ta
