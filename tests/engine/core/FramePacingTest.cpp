// The real-clock loop's frame rate: -1 is the platform's default, an explicit rate caps, vertical sync
// paces alone; stepping on a virtual clock never waits.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/App.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using Clock = std::chrono::steady_clock;

// Ends the real-clock loop in its nth frame.
struct QuitAtFrame : Subsystem {
    int frame = 1;
    void OnInput(App& app) override {
        if (app.time.frameCount >= frame) app.Quit();
    }
};

double SecondsToRun(App& app, int frames) {
    app.Get<QuitAtFrame>().frame = frames;
    const auto start = Clock::now();
    app.Run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(FramePacing, TheLoopKeepsToTheTargetOrThePlatformDefaultUnlessThePresentWaits) {
    struct Case {
        int target;
        int platformDefault;  // the display's refresh rate in a window; 60 headless
        bool presentWaits;
        int cap;  // 0: no wait of the loop's own
    };
    const Case cases[] = {
        {-1, 60, false, 60},  {-1, 75, false, 75},  {0, 144, false, 144}, {30, 75, false, 30},
        {240, 60, false, 240}, {-1, 60, true, 0},   {30, 60, true, 0},
    };
    for (const Case& c : cases) {
        ApplicationState state;
        state.targetFrameRate = c.target;
        state.defaultFrameRate = c.platformDefault;
        state.presentWaitsForDisplay = c.presentWaits;
        EXPECT_EQ(state.FrameRateCap(), c.cap) << c.target << " " << c.platformDefault << " " << c.presentWaits;
    }
    EXPECT_EQ(ApplicationState().FrameRateCap(), 60) << "an App without a window";
}

TEST(FramePacing, RunWaitsOutEveryFrameAtTheCap) {
    struct Case {
        int target;
        double rate;
    };
    for (const Case c : {Case{-1, 60}, Case{120, 120}}) {
        SCOPED_TRACE(c.target);
        auto app = test::MakeApp();
        app->application.vSyncCount = 0;
        app->application.targetFrameRate = c.target;
        const int frames = 13;
        // A loaded machine makes frames longer, never shorter: the lower bound holds everywhere.
        EXPECT_GE(SecondsToRun(*app, frames), (frames - 1) / c.rate);
        EXPECT_EQ(app->time.frameCount, frames);
    }
}

TEST(FramePacing, SteppingTheVirtualClockNeverWaits) {
    auto app = test::MakeApp();
    app->application.targetFrameRate = 1;
    const auto start = Clock::now();
    test::StepFor(10, 1.0 / 60, *app);
    EXPECT_EQ(app->time.frameCount, 600);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5) << "600 frames at 1 per second";
}

}  // namespace
}  // namespace ta
