/*
 * Tests the two ways a component spreads work over time: named timed calls (Invoke,
 * InvokeRepeating) and coroutine routines. Both advance only when the App is stepped, so the tests
 * feed in fixed time steps and compare run times, frame numbers or counters. The second half
 * follows a routine from its first step inside StartCoroutine through waits and nested routines to
 * its end by stop, deactivation, exception or destruction of its owner.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

struct Host : Component {};

struct TimedCallsTest : ::testing::Test {
    std::unique_ptr<App> app = test::MakeApp();
    // Initialised from app, so it must stay declared after it.
    Host& host = app->CreateGameObject("H").AddComponent<Host>();
    std::vector<double> at;
    std::function<void()> Note() {
        // Each run of the returned callback appends the frame time at which it happened.
        return [this] { at.push_back(app->time.frameTime); };
    }
};

TEST_F(TimedCallsTest, FirstDelayZeroRunsAtNextProcessing) {
    host.Invoke("now", 0, Note());
    EXPECT_TRUE(at.empty()) << "never inside the scheduling call";
    app->Step(0.1);
    EXPECT_EQ(at.size(), 1u);
    app->Step(0.1);
    EXPECT_EQ(at.size(), 1u) << "a plain Invoke runs once";
}

TEST_F(TimedCallsTest, RepeatingKeepsItsPeriod) {
    struct Case {
        double delay, period, dt, span;
        std::vector<double> expected;
    };
    // In the first row the delay of 0 runs at 0.05, the first step, yet the next run is at 0.25
    // and not 0.30: the period counts from the due time, not from the actual run.
    const Case cases[] = {
        {0, 0.25, 0.05, 1.0, {0.05, 0.25, 0.5, 0.75, 1.0}},  // first at the next processing, then on schedule
        {1, 0.5, 0.1, 2.55, {1.0, 1.5, 2.0, 2.5}},
        {0.5, 5, 0.25, 11, {0.5, 5.5, 10.5}},
    };
    for (const auto& c : cases) {
        // A new app for each row starts its clock afresh, so the expected times are absolute.
        auto a = test::MakeApp();
        auto& h = a->CreateGameObject("H").AddComponent<Host>();
        std::vector<double> got;
        App* raw = a.get();
        h.InvokeRepeating("r", static_cast<float>(c.delay), static_cast<float>(c.period),
                          [&] { got.push_back(raw->time.frameTime); });
        test::StepFor(c.span, c.dt, *a);
        ASSERT_EQ(got.size(), c.expected.size()) << c.delay << "/" << c.period;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-6) << i;
    }
}

TEST_F(TimedCallsTest, CancelByNameStopsEveryScheduleOfThatName) {
    int x = 0, y = 0;
    host.InvokeRepeating("x", 0, 0.1f, [&] { ++x; });
    // A second schedule under the same name is added beside the first and does not replace it.
    host.InvokeRepeating("x", 0.05f, 0.1f, [&] { ++x; });
    host.InvokeRepeating("y", 0, 0.1f, [&] { ++y; });
    test::StepFor(0.3, 0.1, *app);
    EXPECT_TRUE(host.IsInvoking("x"));
    host.CancelInvoke("x");
    EXPECT_FALSE(host.IsInvoking("x"));
    int before = x;
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(x, before);
    // y ran once in each of the three steps before the cancel and the three after it, so
    // cancelling x left it alone.
    EXPECT_EQ(y, 6);
}

TEST_F(TimedCallsTest, GoOnWhileInactiveAndEndWithTheObject) {
    int n = 0;
    host.InvokeRepeating("r", 0, 0.1f, [&] { ++n; });
    // Deactivating the object does not pause its timed calls, unlike routines, which it ends.
    host.gameObject().SetActive(false);
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(n, 3);
    Destroy(host.gameObject());
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(n, 4) << "the frame of the destroy still ran it; then nothing";
    // The entry itself must be gone too, not merely skipped.
    EXPECT_EQ(app->timedCalls().size(), 0u);
}

TEST_F(TimedCallsTest, CallScheduledFromACallWaitsForNextProcessing) {
    int inner = 0;
    // The inner call is already due when it is scheduled; running it in the same pass would let a
    // call that reschedules itself with no delay keep that pass going forever.
    host.Invoke("outer", 0, [&] { host.Invoke("inner", 0, [&] { ++inner; }); });
    app->Step(0.1);
    EXPECT_EQ(inner, 0);
    app->Step(0.1);
    EXPECT_EQ(inner, 1);
}

struct Routines : Component {
    int steps = 0;
    std::vector<std::string> log;
    Routine Loop(float period) {
        while (true) {
            co_await WaitForSeconds(period);
            // Counted after the wait, so starting the loop adds nothing and the first step comes
            // one full period later.
            ++steps;
        }
    }
    Routine Sequence() {
        log.push_back("begin@" + std::to_string(app().time.frameCount));
        co_await NextFrame();
        log.push_back("frame@" + std::to_string(app().time.frameCount));
        // Needs a Loop running on the same component to raise steps; otherwise it waits forever.
        co_await WaitUntil([this] { return steps >= 2; });
        log.push_back("until@" + std::to_string(app().time.frameCount));
        co_await Child();
        log.push_back("after-child@" + std::to_string(app().time.frameCount));
    }
    Routine Child() {
        log.push_back("child");
        co_await NextFrame();
        log.push_back("child-end");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }
};

// A parent that runs a nested child routine, for the tests of how the two end together.
struct Nesting : Component {
    int childSteps = 0;
    Routine Parent() { co_await Child(); }
    Routine Child() {
        while (true) {
            ++childSteps;
            co_await NextFrame();
        }
    }
    // Each nested run keeps a copy of the token in its frame until the frame is freed.
    Routine Repeat(std::shared_ptr<int> token) {
        while (true) co_await Once(token);
    }
    // Taken by value, so the token's use count shows how many of these frames are still alive.
    Routine Once(std::shared_ptr<int> token) {
        (void)token;
        co_await NextFrame();
    }
};

TEST(RoutineTest, StoppingAParentEndsItsNestedRoutineAtOnce) {
    enum class How { ByName, ByHandle };
    for (How how : {How::ByName, How::ByHandle}) {
        auto app = test::MakeApp();
        auto& n = app->CreateGameObject("N").AddComponent<Nesting>();
        Coroutine parent = n.StartCoroutine(n.Parent(), "parent");
        app->Step(0.1);
        // The child took one step inside StartCoroutine and another in this Step, so a nested
        // routine starts at once when awaited.
        ASSERT_EQ(n.childSteps, 2);
        if (how == How::ByName)
            n.StopCoroutine("parent");
        else
            n.StopCoroutine(parent);
        app->Step(0.1);
        app->Step(0.1);
        EXPECT_EQ(n.childSteps, 2) << static_cast<int>(how) << ": no step after its parent was stopped";
        // The count would stay above zero if either the parent or the child were left behind.
        EXPECT_EQ(app->routineCount(), 0u);
    }
}

TEST(RoutineTest, ANestedRoutineIsFreedWhenItEnds) {
    auto app = test::MakeApp();
    auto& n = app->CreateGameObject("N").AddComponent<Nesting>();
    auto token = std::make_shared<int>(0);
    n.StartCoroutine(n.Repeat(token));
    // Twenty steps go through many nested runs; frames kept after their end would push the count
    // well past 3.
    test::StepFor(1, 0.05, *app);
    // This copy, the parent's, and the one of the nested run in progress.
    EXPECT_LE(token.use_count(), 3) << "a loop over nested routines must not keep every one it ran";
}

TEST(RoutineTest, HalfSecondLoopOverTwoSecondsStepsFourTimes) {
    // None of these step sizes is exact in binary, so the loop must still step at 0.5, 1.0, 1.5
    // and 2.0 despite rounding in the summed time.
    for (double dt : {0.02, 0.1, 1.0 / 60}) {
        auto app = test::MakeApp();
        auto& r = app->CreateGameObject("R").AddComponent<Routines>();
        r.StartCoroutine(r.Loop(0.5f));
        test::StepFor(2.0, dt, *app);
        EXPECT_EQ(r.steps, 4) << dt;
    }
}

TEST(RoutineTest, WaitsInOrder) {
    auto app = test::MakeApp();
    auto& r = app->CreateGameObject("R").AddComponent<Routines>();
    r.StartCoroutine(r.Loop(0.1f));
    app->Step(0.0);  // frame 1
    r.StartCoroutine(r.Sequence());
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@1"})) << "the first step runs inside StartCoroutine";
    test::StepFor(0.5, 0.1, *app);
    // Loop steps in frames 2 and 3, which meets steps >= 2 in frame 3. The child starts in that
    // same frame and ends in frame 4, and the parent goes on in frame 5.
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin@1", "frame@2", "until@3", "child", "child-end",
                                               "after-child@5"}));
}

TEST(RoutineTest, DeactivationAndStopEndRoutines) {
    auto app = test::MakeApp();
    auto& r = app->CreateGameObject("R").AddComponent<Routines>();
    r.StartCoroutine(r.Loop(0.1f), "loop");
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(r.steps, 3);
    r.gameObject().SetActive(false);
    // Reactivating must not revive the routine, so steps stays at 3.
    r.gameObject().SetActive(true);
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(r.steps, 3) << "deactivation stopped it for good";

    r.StartCoroutine(r.Loop(0.1f), "loop");
    test::StepFor(0.2, 0.1, *app);
    r.StopCoroutine("loop");
    test::StepFor(0.3, 0.1, *app);
    // The 3 steps from before plus 2 in the 0.2 seconds ahead of the stop.
    EXPECT_EQ(r.steps, 5);

    auto c = r.StartCoroutine(r.Loop(0.1f));
    // Stopped by handle before its first wait is over, so it adds no step.
    r.StopCoroutine(c);
    test::StepFor(0.3, 0.1, *app);
    EXPECT_EQ(r.steps, 5);
    EXPECT_EQ(app->routineCount(), 0u);
}

TEST(RoutineTest, InactiveObjectCannotStartRoutineAndFailureIsLogged) {
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    auto& r = app->CreateGameObject("R").AddComponent<Routines>();
    r.StartCoroutine(r.Throws());
    // The throw comes after a NextFrame, so it happens inside this Step, which must log it and not
    // let it escape.
    app->Step(0.1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "routine failed"));
    EXPECT_EQ(app->routineCount(), 0u);
    r.gameObject().SetActive(false);
    // A refused start returns a handle that tests false.
    EXPECT_FALSE(r.StartCoroutine(r.Loop(1)));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "inactive"));
}

TEST(RoutineTest, DestroyedOwnerEndsRoutineWithoutTouchingIt) {
    auto app = test::MakeApp();
    auto& r = app->CreateGameObject("R").AddComponent<Routines>();
    r.StartCoroutine(r.Loop(0.1f));
    Destroy(r.gameObject());
    // After this r refers to a destroyed component, so only the app may be asked.
    test::StepFor(0.5, 0.1, *app);  // ASan would catch a resume into the freed component
    EXPECT_EQ(app->routineCount(), 0u);
}

}  // namespace
}  // namespace ta
