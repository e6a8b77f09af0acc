// Application focus: the launch's gain that the App gives in its first frame, as a platform does, and
// the window's reports after it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using Journal = std::vector<std::string>;

class FocusRecorder : public Component {
public:
    Journal* journal = nullptr;
    std::string label;

    void Start() override { Note("Start"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "gain" : "loss"); }

private:
    void Note(const char* what) { journal->push_back(label + "." + what); }
};

// Stands in for the window: reports focus in the input phase of the frames it is told.
class FakeWindow : public Subsystem {
public:
    std::map<long long, bool> reports;  // frame -> focused
    void OnInput(App& app) override {
        if (auto it = reports.find(app.time.frameCount); it != reports.end()) app.SetFocus(it->second);
    }
};

FocusRecorder& AddRecorder(App& app, Journal& j, const std::string& label, bool active = true) {
    GameObject& go = app.CreateGameObject(label);
    if (!active) go.SetActive(false);
    auto* r = &go.AddComponent<FocusRecorder>();
    r->journal = &j;
    r->label = label;
    // The fields are set after Awake, which records nothing.
    return *r;
}

TEST(Focus, TheLaunchsGainReachesWhatExistsOnceInTheFirstFrameAfterTheStarts) {
    Journal j;
    auto app = test::MakeApp();
    app->RegisterScene("S", [&](App& a) {
        AddRecorder(a, j, "a");
        AddRecorder(a, j, "hidden", false);
    });
    app->LoadSceneNow("S");
    int signalled = 0;
    app->focusChanged.Connect([&](bool focused) { signalled += focused ? 1 : 100; });
    EXPECT_TRUE(j.empty()) << "nothing before the first frame";

    app->Step(0.01);
    EXPECT_EQ(j, (Journal{"a.Start", "a.gain"}));
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(app->application.focused);

    j.clear();
    AddRecorder(*app, j, "later");
    for (int i = 0; i < 5; ++i) app->Step(0.01);
    EXPECT_EQ(j, (Journal{"later.Start"})) << "no second launch gain, none for what came later";

    // The first real return reaches every active component, the later one's first gain included.
    j.clear();
    app->SetFocus(false);
    app->SetFocus(true);
    EXPECT_EQ(j, (Journal{"a.loss", "later.loss", "a.gain", "later.gain"}));
    EXPECT_EQ(signalled, 1 + 100 + 1);
}

// The window may report its own focus at launch, in the first frame or a later one; it is the same gain.
TEST(Focus, TheWindowsOwnGainAtLaunchIsNotASecondOne) {
    for (long long frame : {1LL, 2LL, 10LL}) {
        SCOPED_TRACE(frame);
        Journal j;
        auto app = test::MakeApp();
        app->Get<FakeWindow>().reports = {{frame, true}};
        app->RegisterScene("S", [&](App& a) { AddRecorder(a, j, "a"); });
        app->LoadSceneNow("S");
        app->SetFocus(true);  // before the first frame: already focused, nothing to report
        for (int i = 0; i < 12; ++i) app->Step(0.01);
        EXPECT_EQ(j, (Journal{"a.Start", "a.gain"}));
    }
}

TEST(Focus, AnAppThatLosesFocusBeforeTheLaunchsGainGetsItsGainFromThePlatform) {
    struct Case {
        std::string name;
        std::function<void(App&)> before;  // before the first frame
        std::map<long long, bool> window;
        Journal expected;
    };
    const std::vector<Case> cases = {
        {"lost before the first frame", [](App& a) { a.SetFocus(false); }, {{3, true}},
         {"a.loss", "a.Start", "a.gain"}},
        {"lost in the first frame's input", [](App&) {}, {{1, false}, {3, true}}, {"a.loss", "a.Start", "a.gain"}},
        {"lost and back before the first frame", [](App& a) {
             a.SetFocus(false);
             a.SetFocus(true);
         }, {},
         {"a.loss", "a.gain", "a.Start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        auto app = test::MakeApp();
        app->Get<FakeWindow>().reports = c.window;
        app->RegisterScene("S", [&](App& a) { AddRecorder(a, j, "a"); });
        app->LoadSceneNow("S");
        c.before(*app);
        for (int i = 0; i < 5; ++i) app->Step(0.01);
        EXPECT_EQ(j, c.expected);
    }
}

}  // namespace
}  // namespace ta
