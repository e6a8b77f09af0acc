#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ta {

// Work handed to an App's main thread from any thread; the App drains it once per frame.
// Shared so that a worker that outlives its App posts into a closed queue instead of a dangling one.
class MainThreadQueue {
public:
    // False when the queue is closed (its App is gone); the job is then dropped.
    bool Post(std::function<void()> job);
    // Runs what was queued before the call, in order; jobs posted meanwhile wait for the next drain.
    // A job that throws is handed to `report` (rethrown when there is none) and the rest still run.
    void Drain(const std::function<void(std::exception_ptr)>& report = {});
    void Close();
    bool closed() const;
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    bool closed_ = false;
};

}  // namespace ta
