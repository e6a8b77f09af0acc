#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ta::ads {

using SubscriptionId = std::uint64_t;

// A list of handlers that any thread may change while the SDK thread raises it. Handlers run outside
// the lock, so a handler may subscribe, unsubscribe or call back into the SDK.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // An empty handler is not added; its id is 0, which Unsubscribe ignores.
    SubscriptionId Subscribe(Handler handler) {
        if (!handler) return 0;
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }

    void Unsubscribe(SubscriptionId id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }

    void Raise(const Args&... args) const {
        std::vector<std::pair<SubscriptionId, Handler>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (const auto& entry : copy) entry.second(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<SubscriptionId, Handler>> handlers_;
    SubscriptionId lastId_ = 0;
};

}  // namespace ta::ads
