// The dispatcher's queue: order across threads, re-entrant queueing, failing actions and several
// dispatcher components, with threads that work for the App as the SDKs' do.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/Ads/AdsContext.h"
#include "game/Ads/MainThreadDispatcher.h"
#include "tests/game/ads/AdsGame.h"

namespace {

using ads_test::AdsGame;

// Actions note their names in "ran", so each test compares the order in which they were run with
// the order in which they were queued. One Step is one frame, and so one drain for each active
// dispatcher.
class Dispatcher : public ::testing::Test {
protected:
    AdsGame game;
    std::vector<std::string> ran;  // written by actions, on the main thread only

    // With 0 the menu has no dispatcher at all, and queued actions have nothing to run them.
    void Begin(int dispatchers = 1) {
        game.menu = [dispatchers](ta::App& app) {
            for (int i = 0; i < dispatchers; ++i)
                app.CreateGameObject("Dispatcher").AddComponent<MainThreadDispatcher>();
        };
        game.Boot("Menu");
        game.Step();
    }
    // The action keeps its own copy of the name but points back to the fixture, so it must not run
    // after the test has ended.
    MainThreadDispatcher::Action Record(std::string what) {
        return [this, what] { ran.push_back(what); };
    }
    // Within makes this App the current one, which the static Enqueue needs to find the right
    // queue.
    void Enqueue(MainThreadDispatcher::Action action) {
        game.Within([&] { MainThreadDispatcher::Enqueue(std::move(action)); });
    }
    // A thread bound to the App's ads, as the SDKs' threads are.
    std::thread Worker(std::function<void()> body) {
        // The hooks are fetched on the calling thread and copied into the new one, where
        // threadScope binds the body to this App. The caller must join the thread, since
        // destroying a joinable std::thread ends the program.
        ta::ads::ThreadHooks hooks = AdsContext::Of(*game.app).ThreadHooks();
        return std::thread([hooks, body = std::move(body)] { hooks.threadScope(body); });
    }
};

TEST_F(Dispatcher, ActionsFromTwoThreadsRunInTheOrderTheyWereQueued) {
    Begin();
    // The threads take turns, so the order in which they get the lock is known.
    std::mutex turnMutex;
    std::condition_variable turnChanged;
    // Even turns belong to "a" and odd ones to "b": turn 0 queues a0, turn 1 b0, turn 2 a1, up to
    // b19 on turn 39.
    int turn = 0;
    auto taker = [&](int parity, const std::string& name) {
        return [&, parity, name] {
            for (int i = 0; i < 20; ++i) {
                std::unique_lock lock(turnMutex);
                turnChanged.wait(lock, [&] { return turn % 2 == parity; });
                // Queued while the turn lock is held and before the turn moves on, so the order of
                // turns is exactly the order in the queue.
                MainThreadDispatcher::Enqueue(Record(name + std::to_string(i)));
                ++turn;
                turnChanged.notify_all();
            }
        };
    };
    std::thread a = Worker(taker(0, "a"));
    std::thread b = Worker(taker(1, "b"));
    // Both threads are done before the step, so one drain finds all 40 actions.
    a.join();
    b.join();
    game.Step();
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back("a" + std::to_string(i));
        expected.push_back("b" + std::to_string(i));
    }
    EXPECT_EQ(ran, expected);
}

TEST_F(Dispatcher, AnActionQueuedByARunningActionRunsInTheSameDrainAfterTheOthers) {
    Begin();
    Enqueue([this] {
        ran.push_back("first");
        MainThreadDispatcher::Enqueue(Record("queued by first"));
    });
    // Queued before the drain begins, so it stands ahead of the action that "first" adds while
    // running.
    Enqueue(Record("second"));
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
    EXPECT_EQ(AdsContext::Of(*game.app).dispatcherQueue().pending(), 0u);
}

TEST_F(Dispatcher, AnotherThreadQueueingDuringADrainWaitsAndRunsAtTheNextFrame) {
    Begin();
    std::atomic<bool> go = false;
    std::atomic<bool> queued = false;
    std::thread other = Worker([&] {
        while (!go) std::this_thread::yield();
        MainThreadDispatcher::Enqueue(Record("from the other thread"));
        queued = true;
    });
    // Starts as true, so the test also fails if the draining action never ran to overwrite it.
    bool queuedDuringDrain = true;
    // Releases the other thread and then keeps the drain busy for 50 ms, long enough for that
    // thread to reach Enqueue. If Enqueue did not wait, "queued" would be true by the time it is
    // read.
    Enqueue([&] {
        go = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queuedDuringDrain = queued;
        ran.push_back("draining");
    });
    game.Step();
    // Joined only after the step: the thread spins until the drained action sets "go", so an
    // earlier join would never return.
    other.join();
    EXPECT_FALSE(queuedDuringDrain) << "its Enqueue waited for the drain to end";
    EXPECT_EQ(ran, (std::vector<std::string>{"draining"}));
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"draining", "from the other thread"}));
}

TEST_F(Dispatcher, AFailingActionIsGoneAndTheOnesBehindItRunNextFrameInOrder) {
    Begin();
    Enqueue(Record("before"));
    // The exception ends this frame's drain: "before" has run, and the two actions behind it stay
    // queued.
    Enqueue([] { throw std::runtime_error("panel missing"); });
    Enqueue(Record("after 1"));
    Enqueue(Record("after 2"));
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    EXPECT_EQ(game.Count("panel missing", ta::LogLevel::Error), 1) << "the engine logs it";
    // The drain resumes behind the failed action, which was removed before it threw; the error
    // count stays at 1 because it is not tried again.
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after 1", "after 2"}));
    EXPECT_EQ(game.Count("panel missing", ta::LogLevel::Error), 1);
}

TEST_F(Dispatcher, SeveralDispatchersShareTheQueueAndRunEachActionOnce) {
    Begin(2);
    Enqueue(Record("one"));
    Enqueue(Record("two"));
    // Both dispatchers update in this one frame; an action taken by one is no longer there for the
    // other.
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
}

TEST_F(Dispatcher, WithoutAnActiveDispatcherActionsWaitUntilOneRuns) {
    Begin(0);
    Enqueue(Record("waiting"));
    game.Step();
    game.Step();
    EXPECT_TRUE(ran.empty());
    // The queue belongs to the App's ads and not to a component, so a dispatcher added later finds
    // what was queued before it existed.
    game.Within([&] { game.app->CreateGameObject("Dispatcher").AddComponent<MainThreadDispatcher>(); });
    game.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"waiting"}));
}

TEST(DispatcherApps, EachAppHasItsOwnQueue) {
    AdsGame first;
    AdsGame second;
    for (AdsGame* g : {&first, &second}) {
        g->menu = [](ta::App& app) { app.CreateGameObject("Dispatcher").AddComponent<MainThreadDispatcher>(); };
        g->Boot("Menu");
    }
    std::vector<std::string> ran;
    // Queued with the first App current; the second App's dispatcher then runs a frame and must
    // find nothing.
    first.Within([&] { MainThreadDispatcher::Enqueue([&] { ran.push_back("first"); }); });
    second.Step();
    EXPECT_TRUE(ran.empty());
    first.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

}  // namespace
