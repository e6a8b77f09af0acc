#pragma once

#include "ads/common/ThreadHooks.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ta::ads {

// One thread that runs posted tasks one at a time: in order of due time, and in order of posting for
// tasks due at the same time. This is the "SDK thread" of a network and the Android UI thread.
//
// Stop() (and the destructor) discards what has not run and joins the thread, so nothing runs after
// it returns. Called from a task on the worker itself it cannot join; the thread then ends as soon as
// that task returns, and the caller must not touch its own state once the task's callbacks are done.
class SerialWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    SerialWorker(std::string name, ThreadHooks hooks);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // False when the worker has stopped: the task is dropped.
    bool Post(Task task) { return PostAfter(Clock::duration::zero(), std::move(task)); }
    bool PostAfter(Clock::duration delay, Task task);

    void Stop();
    bool IsWorkerThread() const { return std::this_thread::get_id() == threadId_; }
    std::thread::id ThreadId() const { return threadId_; }

private:
    struct State;
    static void Run(const std::shared_ptr<State>& state);
    static void RunTasks(State& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace ta::ads
