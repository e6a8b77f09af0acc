#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ta::ads {

using SubscriptionId = std::uint64_t;

// A list of handlers that any thread may change while the SDK thread raises it. Handlers run outside
// the lock, so a handler may subscribe, unsubscribe or call back into the SDK.
//
// Once Unsubscribe returns, its handler runs nowhere and is not called again, also by a raise that had
// begun on another thread: the subscriber may then free what the handler uses. So Unsubscribe waits
// for the handler's calls on other threads to end (not for one on its own thread: a handler may
// unsubscribe itself), and a handler must not wait for a thread that is unsubscribing it.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // An empty handler is not added; its id is 0, which Unsubscribe ignores.
    SubscriptionId Subscribe(Handler handler) {
        if (!handler) return 0;
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::lock_guard lock(mutex_);
        entry->id = ++lastId_;
        entries_.push_back(std::move(entry));
        return lastId_;
    }

    void Unsubscribe(SubscriptionId id) {
        std::shared_ptr<Entry> removed;  // its handler's captures die after the lock is released
        std::unique_lock lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
        if (it == entries_.end()) return;
        removed = std::move(*it);
        entries_.erase(it);
        removed->subscribed = false;
        const std::thread::id self = std::this_thread::get_id();
        callEnded_.wait(lock, [&] {
            return std::all_of(removed->callers.begin(), removed->callers.end(),
                               [self](std::thread::id caller) { return caller == self; });
        });
        lock.unlock();
    }

    void Raise(const Args&... args) const {
        std::vector<std::shared_ptr<Entry>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = entries_;
        }
        for (const auto& entry : copy) {
            {
                std::lock_guard lock(mutex_);
                if (!entry->subscribed) continue;
                entry->callers.push_back(std::this_thread::get_id());
            }
            CallUnderWay call{*this, *entry};
            entry->handler(args...);
        }
    }

private:
    struct Entry {
        SubscriptionId id = 0;
        Handler handler;
        bool subscribed = true;
        // The threads that are running the handler now (one entry per call under way).
        std::vector<std::thread::id> callers;
    };

    // Ends a call as it leaves, also when the handler throws.
    struct CallUnderWay {
        const Event& event;
        Entry& entry;
        ~CallUnderWay() {
            {
                std::lock_guard lock(event.mutex_);
                auto& callers = entry.callers;
                callers.erase(std::find(callers.begin(), callers.end(), std::this_thread::get_id()));
            }
            event.callEnded_.notify_all();
        }
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable callEnded_;
    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId lastId_ = 0;
};

}  // namespace ta::ads
