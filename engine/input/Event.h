#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ta {

// A handler that knows what it calls: a method of one object, or a free function. Two delegates are
// equal when they call the same method (of the same class) on the same object, so a subscriber can
// remove itself by naming what it added.
template <class... Args>
class Delegate {
public:
    template <class T>
    Delegate(T* target, void (T::*method)(Args...)) : impl_(std::make_shared<Member<T>>(target, method)) {}
    explicit Delegate(void (*function)(Args...)) : impl_(std::make_shared<Function>(function)) {}

    void operator()(Args... args) const { impl_->Invoke(std::forward<Args>(args)...); }
    const void* target() const { return impl_->Target(); }
    friend bool operator==(const Delegate& a, const Delegate& b) { return a.impl_->Equals(*b.impl_); }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual void Invoke(Args... args) const = 0;
        virtual bool Equals(const Callable& other) const = 0;
        virtual const void* Target() const = 0;
    };
    template <class T>
    struct Member final : Callable {
        Member(T* t, void (T::*m)(Args...)) : target(t), method(m) {}
        void Invoke(Args... args) const override { (target->*method)(std::forward<Args>(args)...); }
        bool Equals(const Callable& other) const override {
            auto* o = dynamic_cast<const Member*>(&other);
            return o && o->target == target && o->method == method;
        }
        const void* Target() const override { return target; }
        T* target;
        void (T::*method)(Args...);
    };
    struct Function final : Callable {
        explicit Function(void (*f)(Args...)) : function(f) {}
        void Invoke(Args... args) const override { function(std::forward<Args>(args)...); }
        bool Equals(const Callable& other) const override {
            auto* o = dynamic_cast<const Function*>(&other);
            return o && o->function == function;
        }
        const void* Target() const override { return nullptr; }
        void (*function)(Args...);
    };
    std::shared_ptr<const Callable> impl_;
};

// A multicast event. Subscribing appends; unsubscribing removes the most recently added equal handler
// and ignores one that is not there. Both are safe from any thread. A raise calls the handlers that
// were subscribed when it began, even if one of them changes the list; an exception from a handler
// ends the raise and reaches the raiser.
template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        next->push_back(std::move(handler));
        handlers_ = std::move(next);
    }
    template <class T>
    void Subscribe(T* target, void (T::*method)(Args...)) {
        Subscribe(Handler(target, method));
    }

    void Unsubscribe(const Handler& handler) {
        std::lock_guard lock(mutex_);
        for (auto it = handlers_->rbegin(); it != handlers_->rend(); ++it) {
            if (!(*it == handler)) continue;
            auto next = std::make_shared<List>(*handlers_);
            next->erase(next->begin() + (std::distance(it, handlers_->rend()) - 1));
            handlers_ = std::move(next);
            return;
        }
    }
    template <class T>
    void Unsubscribe(T* target, void (T::*method)(Args...)) {
        Unsubscribe(Handler(target, method));
    }

    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (const auto& h : *snapshot) h(args...);
    }

    bool empty() const { return size() == 0; }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return handlers_->size();
    }

private:
    using List = std::vector<Handler>;
    mutable std::mutex mutex_;
    // Replaced whole on every change, so a raise in progress keeps the list it started with.
    std::shared_ptr<const List> handlers_ = std::make_shared<List>();
};

}  // namespace ta
