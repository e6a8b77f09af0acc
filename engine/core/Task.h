#pragma once
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace ta {

// Thrown into an operation whose owning object was destroyed while it waited; it unwinds the
// operation quietly instead of resuming code that would touch a dead object.
class OperationCanceled : public std::runtime_error {
public:
    OperationCanceled() : std::runtime_error("operation canceled: its owner was destroyed") {}
};

namespace detail {

template <class First, class... Rest>
std::shared_ptr<Life> OwnerOf(First& first, Rest&...) {
    if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<First>>)
        return first.life();
    else
        return nullptr;
}

struct TaskPromiseBase {
    App* app = App::TryCurrent();
    // Set when the coroutine is a member function of an engine object (its first parameter).
    std::shared_ptr<Life> ownerLife;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool done = false;
    bool detached = false;
    bool observed = false;

    TaskPromiseBase() = default;
    template <class... A>
    explicit TaskPromiseBase(A&... args) {
        if constexpr (sizeof...(A) > 0) ownerLife = OwnerOf(args...);
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
    void ReportIfUnobserved() {
        if (!error || observed) return;
        try {
            std::rethrow_exception(error);
        } catch (const OperationCanceled&) {
        } catch (...) {
            if (app) app->ReportUnhandled(error);
        }
        observed = true;
    }
};

// The owner of a coroutine that awaits a task: an operation of a service that outlives the object
// (an SDK call) must not resume a member coroutine of an object destroyed meanwhile.
template <class P>
std::shared_ptr<Life> OwnerOfAwaiter(std::coroutine_handle<P> awaiting) {
    if constexpr (requires { awaiting.promise().ownerLife; })
        return awaiting.promise().ownerLife;
    else
        return nullptr;
}

// The routine pass resumes a routine when its own wait is over; it knows nothing of the resume of a task
// or an answer, which would then come a second time, after the routine's frame may be gone. A routine
// polls these (WaitUntil on done()) instead of awaiting them.
template <class P>
concept NotARoutine = !std::is_same_v<P, Routine::promise_type>;

inline void CheckAwaiterAlive(const std::shared_ptr<Life>& owner, TaskPromiseBase& awaited) {
    if (!owner || owner->alive) return;
    awaited.observed = true;  // its result or failure has nobody left to go to
    throw OperationCanceled();
}

template <class Promise>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
        Promise& p = h.promise();
        p.done = true;
        if (p.continuation) return p.continuation;
        if (p.detached) {
            p.ReportIfUnobserved();
            h.destroy();
        }
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

namespace detail {
template <class T>
struct TaskReturn {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};
template <>
struct TaskReturn<void> {
    void return_void() {}
};
}  // namespace detail

// An asynchronous operation on the main thread: it runs until its first wait, returns to the caller, and
// resumes on the main thread when its answer arrives. A failure is an exception: rethrown to whoever
// co_awaits the task, or, when nobody does, logged as an unhandled error; it ends only that operation.
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskPromiseBase, detail::TaskReturn<T> {
        using detail::TaskPromiseBase::TaskPromiseBase;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        detail::FinalAwaiter<promise_type> final_suspend() noexcept { return {}; }
    };

    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    bool done() const { return !h_ || h_.promise().done; }
    bool failed() const { return h_ && h_.promise().done && h_.promise().error; }
    // The result of a finished task; rethrows its failure.
    std::add_lvalue_reference_t<T> Get() {
        auto& p = h_.promise();
        if (!p.done) throw std::logic_error("Task::Get before the task finished");
        p.observed = true;
        if (p.error) std::rethrow_exception(p.error);
        if constexpr (!std::is_void_v<T>) return *p.value;
    }
    // Lets the operation run on by itself; a failure is then logged as an unhandled error.
    void Forget() && { Release(); }

    bool await_ready() const noexcept { return done(); }
    template <detail::NotARoutine P>
    void await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        awaiterOwner_ = detail::OwnerOfAwaiter(awaiting);
        h_.promise().continuation = awaiting;
    }
    T await_resume() {
        detail::CheckAwaiterAlive(awaiterOwner_, h_.promise());
        if constexpr (std::is_void_v<T>)
            Get();
        else
            return std::move(Get());
    }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    void Release() {
        if (!h_) return;
        auto& p = h_.promise();
        if (p.done) {
            p.ReportIfUnobserved();
            h_.destroy();
        } else {
            p.detached = true;  // the frame frees itself when it ends
        }
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
    std::shared_ptr<Life> awaiterOwner_;
};

// The bridge from other threads into a Task: an awaitable answer that a worker completes from any thread.
// The waiting coroutine resumes on the main thread of the App it was started in.
template <class T>
class AsyncResult {
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiter;
        std::shared_ptr<Life> waiterOwner;
        std::weak_ptr<MainThreadQueue> queue;
    };

public:
    AsyncResult() : state_(std::make_shared<State>()) {}

    // Completer side, any thread. The first completion wins.
    void Resolve(T value) const { Complete(std::move(value), nullptr); }
    void Reject(std::exception_ptr error) const { Complete(std::nullopt, std::move(error)); }
    bool done() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }

    // Awaiter side, main thread.
    bool await_ready() const noexcept { return false; }
    template <detail::NotARoutine P>
    bool await_suspend(std::coroutine_handle<P> h) {
        std::lock_guard lock(state_->mutex);
        if constexpr (requires { h.promise().ownerLife; }) state_->waiterOwner = h.promise().ownerLife;
        if (state_->done) return false;
        state_->waiter = h;
        if (App* app = App::TryCurrent()) state_->queue = app->mainQueue();
        return true;
    }
    T await_resume() {
        std::lock_guard lock(state_->mutex);
        if (state_->waiterOwner && !state_->waiterOwner->alive) throw OperationCanceled();
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->value);
    }

private:
    void Complete(std::optional<T> value, std::exception_ptr error) const {
        std::coroutine_handle<> waiter;
        std::shared_ptr<MainThreadQueue> queue;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return;
            state_->done = true;
            state_->value = std::move(value);
            state_->error = std::move(error);
            waiter = std::exchange(state_->waiter, {});
            queue = state_->queue.lock();
        }
        if (waiter && queue) queue->Post([waiter] { waiter.resume(); });
    }
    std::shared_ptr<State> state_;
};

}  // namespace ta
