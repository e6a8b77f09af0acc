#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ta::ads::test {

// Generous: the waits end as soon as the condition holds, so this only bounds a failing test.
constexpr auto waitLimit = std::chrono::seconds(10);

// For state that settles on another thread without a callback to wait on: polls until it holds.
template <class Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + waitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct Call {
    std::string what;
    std::thread::id thread;
};

// Records callbacks with the thread each arrived on, for a test thread to wait on.
class Recorder {
public:
    void Add(std::string what) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({std::move(what), std::this_thread::get_id()});
        }
        changed_.notify_all();
    }

    // True once at least `count` calls have arrived.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return calls_.size() >= count; });
    }

    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::vector<std::string> Names() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const Call& c : calls_) names.push_back(c.what);
        return names;
    }

    // True when every call so far arrived on `thread`.
    bool AllOn(std::thread::id thread) const {
        std::lock_guard lock(mutex_);
        for (const Call& c : calls_) {
            if (c.thread != thread) return false;
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

}  // namespace ta::ads::test
