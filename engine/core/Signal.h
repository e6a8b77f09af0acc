#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace ta {

// A list of callbacks for the engine's own notifications (scene loaded, focus changed).
// Emitting uses the list as it was when Emit began.
template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;
    int Connect(Handler h) {
        handlers_.emplace_back(++nextId_, std::move(h));
        return nextId_;
    }
    void Disconnect(int id) {
        std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
    }
    void Emit(Args... args) const {
        auto copy = handlers_;
        for (auto& [id, h] : copy) h(args...);
    }
    bool empty() const { return handlers_.empty(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 0;
};

}  // namespace ta
