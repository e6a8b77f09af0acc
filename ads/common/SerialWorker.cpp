#include "ads/common/SerialWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace ta::ads {

// Shared with the thread so that a Stop() from inside a task can let the thread finish on its own.
struct SerialWorker::State {
    std::string name;
    ThreadHooks hooks;
    std::mutex mutex;
    std::condition_variable wake;
    // Keyed by (due time, posting number): the map's order is the run order.
    std::map<std::pair<Clock::time_point, std::uint64_t>, Task> tasks;
    std::uint64_t nextNumber = 0;
    bool stopping = false;

    void Report(const std::string& message) const {
        if (hooks.onError) {
            hooks.onError(message);
        } else {
            std::fprintf(stderr, "%s: a callback failed: %s\n", name.c_str(), message.c_str());
        }
    }
};

SerialWorker::SerialWorker(std::string name, ThreadHooks hooks) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->hooks = std::move(hooks);
    thread_ = std::thread(&SerialWorker::Run, state_);
    threadId_ = thread_.get_id();
}

SerialWorker::~SerialWorker() {
    Stop();
}

bool SerialWorker::PostAfter(Clock::duration delay, Task task) {
    if (!task) return false;
    // Notified under the lock: once it is released this call touches nothing, so the task may destroy
    // the worker's owner as soon as it runs.
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return false;
    state_->tasks.emplace(std::pair{Clock::now() + delay, state_->nextNumber++}, std::move(task));
    state_->wake.notify_one();
    return true;
}

void SerialWorker::Stop() {
    std::map<std::pair<Clock::time_point, std::uint64_t>, Task> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->tasks);
        state_->wake.notify_one();
    }
    // The dropped tasks die here, outside the lock: their captures may own objects that post again.
    dropped.clear();
    if (!thread_.joinable()) return;
    if (IsWorkerThread()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void SerialWorker::Run(const std::shared_ptr<State>& state) {
    // Linux keeps at most 15 characters of a thread name.
    pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
    if (state->hooks.threadScope) {
        state->hooks.threadScope([&state] { RunTasks(*state); });
    } else {
        RunTasks(*state);
    }
}

void SerialWorker::RunTasks(State& state) {
    std::unique_lock lock(state.mutex);
    while (!state.stopping) {
        if (state.tasks.empty()) {
            state.wake.wait(lock);
            continue;
        }
        auto first = state.tasks.begin();
        // A copy: the wait must not read the node, which Stop() may free meanwhile.
        const Clock::time_point due = first->first.first;
        if (due > Clock::now()) {
            state.wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(first->second);
        state.tasks.erase(first);
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            state.Report(e.what());
        } catch (...) {
            state.Report("an exception that is not a std::exception");
        }
        task = nullptr;
        lock.lock();
    }
}

}  // namespace ta::ads
