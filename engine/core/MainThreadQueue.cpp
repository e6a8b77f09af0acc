/*
 * Collects jobs from other threads under a mutex and runs them on the thread that calls Drain.
 */
#include "engine/core/MainThreadQueue.h"

namespace ta {

bool MainThreadQueue::Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    jobs_.push_back(std::move(job));
    return true;
}

void MainThreadQueue::Drain(const std::function<void(std::exception_ptr)>& report) {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        // Swapping the batch out frees the mutex before the jobs run, so a job can call Post
        // without deadlocking.
        jobs.swap(jobs_);
    }
    for (auto& j : jobs) {
        if (!report) {
            j();
            continue;
        }
        try {
            j();
        } catch (...) {
            report(std::current_exception());
        }
    }
}

// Jobs already queued stay, and a later Drain still runs them.
void MainThreadQueue::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool MainThreadQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

}  // namespace ta
