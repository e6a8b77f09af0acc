#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace ta {

// The listeners of a UI element's event (a button's onClick, a field's onEndEdit), added and removed at
// run time. Invoke calls the listeners as they were when it began, in the order they were added; a
// listener that throws stops the rest, and the UI reports the error as unhandled.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        listeners_.emplace_back(++nextId_, std::move(listener));
        return nextId_;
    }
    // A handler method of a component, as the scene binds them: `onClick.AddListener(this, &MenuUI::Login)`.
    template <class C>
    int AddListener(C* target, void (C::*method)(Args...)) {
        return AddListener([target, method](Args... args) { (target->*method)(args...); });
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (auto& [id, listener] : snapshot) listener(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 0;
};

}  // namespace ta
