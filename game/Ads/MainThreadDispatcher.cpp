/*
 * Passes actions through a locked queue that Enqueue finds by the calling thread's context and
 * Update drains for the component's own App.
 */
#include "game/Ads/MainThreadDispatcher.h"

#include "game/Ads/AdsContext.h"

void MainThreadDispatcher::Queue::Enqueue(Action action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

void MainThreadDispatcher::Queue::Drain() {
    std::lock_guard lock(mutex_);
    while (!actions_.empty()) {
        Action action = std::move(actions_.front());
        // Removed before it runs, so an action that throws is not run again.
        actions_.pop_front();
        action();
    }
}

size_t MainThreadDispatcher::Queue::pending() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
}

void MainThreadDispatcher::Enqueue(Action action) {
    AdsContext::Current().dispatcherQueue().Enqueue(std::move(action));
}

void MainThreadDispatcher::Update() {
    AdsContext::Of(app()).dispatcherQueue().Drain();
}
