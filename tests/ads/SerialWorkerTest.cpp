/*
 * Tests the worker that runs posted tasks one at a time on a thread of its own: their order, the
 * hooks around the thread, stopping, and destruction from within a task.
 */
#include "ads/common/SerialWorker.h"
#include "tests/ads/AdsTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace ta::ads::test {
namespace {

using namespace std::chrono_literals;

TEST(SerialWorker, RunsByDueTimeThenInPostingOrder) {
    Recorder calls;
    SerialWorker worker("test", {});
    worker.PostAfter(100ms, [&] { calls.Add("late"); });
    worker.Post([&] { calls.Add("a"); });
    worker.PostAfter(0ms, [&] { calls.Add("b"); });
    worker.Post([&] { worker.Post([&] { calls.Add("posted from a task"); }); });
    ASSERT_TRUE(calls.WaitFor(4));
    // The nested task is posted only when its parent runs, after "a" and "b", yet it is due long
    // before the 100 ms one. "late" was posted first and still runs last.
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{"a", "b", "posted from a task", "late"}));
    EXPECT_TRUE(calls.AllOn(worker.ThreadId()));
}

TEST(SerialWorker, HooksSeeTheThreadStartAndWhatATaskThrows) {
    Recorder calls;
    ThreadHooks hooks{.threadScope =
                          [&](const std::function<void()>& runThread) {
                              calls.Add("start");
                              // The scope hook has to call runThread, as the tasks run inside that
                              // call.
                              runThread();
                          },
                      .onError = [&](const std::string& message) { calls.Add("error:" + message); }};
    SerialWorker worker("test", hooks);
    worker.Post([] { throw std::runtime_error("boom"); });
    worker.Post([&] { calls.Add("next"); });
    ASSERT_TRUE(calls.WaitFor(3));
    // The exception reaches onError as its message, and the worker carries on with the next task.
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{"start", "error:boom", "next"}));
    EXPECT_TRUE(calls.AllOn(worker.ThreadId()));
}

TEST(SerialWorker, StopDropsWhatIsDueLaterAndRefusesMore) {
    // The tasks share ownership of the flag, so it stays valid for as long as a task exists.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    SerialWorker worker("test", {});
    EXPECT_TRUE(worker.PostAfter(1h, [ran] { *ran = true; }));
    worker.Stop();
    EXPECT_FALSE(worker.Post([ran] { *ran = true; }));
    EXPECT_FALSE(*ran);
}

TEST(SerialWorker, ATaskMayStopAndDestroyItsOwnWorker) {
    std::promise<void> posted, done;
    std::future<void> stopped = done.get_future();
    auto worker = std::make_unique<SerialWorker>("test", ThreadHooks{});
    worker->Post([&, mayRun = posted.get_future().share()] {
        mayRun.wait();  // Not while the posting call is still inside the worker.
        // Runs on the worker's own thread, so the destructor cannot wait for that thread to end.
        worker.reset();
        done.set_value();
    });
    posted.set_value();
    ASSERT_EQ(stopped.wait_for(waitLimit), std::future_status::ready);
    EXPECT_EQ(worker, nullptr);
}

}  // namespace
}  // namespace ta::ads::test
