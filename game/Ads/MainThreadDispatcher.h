#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Component.h"

// Hands work from other threads to the main thread: any thread queues an action, and every active
// dispatcher component runs what is queued, oldest first, once per frame. All dispatchers of an App
// share its one queue.
class MainThreadDispatcher : public ta::Component {
public:
    using Action = std::function<void()>;

    // The App's queue. The drain holds the lock for the whole drain, actions included: an action that
    // the main thread queues during a drain runs in the same drain; another thread waits until the
    // drain has ended and its action runs at the next frame's.
    class Queue {
    public:
        void Enqueue(Action action);
        // An action that throws leaves the drain (and the lock) with its error; it is gone, and the
        // actions behind it stay queued for the next drain.
        void Drain();
        size_t pending() const;

    private:
        mutable std::recursive_mutex mutex_;
        std::deque<Action> actions_;
    };

    // From any thread: the main thread's App, or the App an ad SDK thread works for.
    static void Enqueue(Action action);

    void Update() override;
};
