#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace ta {

class App;
class Component;

// What a suspended routine waits for; checked once per frame in the routine pass.
struct RoutineWait {
    enum class Kind { None, Seconds, NextFrame, Until, Routine };
    Kind kind = Kind::None;
    double until = 0;          // Seconds: given as a duration, turned into the game time to resume at
    long long setFrame = 0;     // every wait resumes at the earliest on the next frame
    std::function<bool()> predicate;
    std::shared_ptr<struct RoutineState> child;
};

struct RoutineState {
    std::coroutine_handle<> handle;
    Ref<Component> owner;
    std::shared_ptr<Life> ownerLife;
    std::string name;
    RoutineWait wait;
    bool finished = false;
    bool stopped = false;
    bool running = false;
    std::vector<std::shared_ptr<RoutineState>> children;  // nested routines, stopped with this one
    // Stops it and its nested routines at once, so that none of them takes another step.
    void Stop();
    ~RoutineState();
};

// The handle StartCoroutine answers: stop it, or co_await it from another routine.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const { return state_ && !state_->finished && !state_->stopped; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }
    explicit operator bool() const { return state_ != nullptr; }

private:
    std::shared_ptr<RoutineState> state_;
};

// The return type of a resumable routine:
//   Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds(0.5f); } }
//   StartCoroutine(Blink());
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;  // the state owns this frame, so it outlives it
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& o) noexcept : state_(std::move(o.state_)) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine();
    // Awaiting a routine that was never started runs it as a nested routine of the awaiting one.
    std::shared_ptr<RoutineState> Release() { return std::move(state_); }

private:
    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<RoutineState> state_;
};

namespace detail {
void SuspendRoutine(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait);
void StartNested(std::coroutine_handle<Routine::promise_type> parent, std::shared_ptr<RoutineState> child);
}  // namespace detail

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::Seconds;
        w.until = seconds;
        detail::SuspendRoutine(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        RoutineWait w;
        w.kind = RoutineWait::Kind::NextFrame;
        detail::SuspendRoutine(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        RoutineWait w;
        w.kind = RoutineWait::Kind::Until;
        w.predicate = std::move(predicate);
        detail::SuspendRoutine(h, std::move(w));
    }
    void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

// co_await StartCoroutine(...) or co_await SomeRoutine(): resumes once that routine has ended.
struct RoutineAwaiter {
    std::shared_ptr<RoutineState> target;
    bool nested = false;
    bool await_ready() const noexcept { return !target || (!nested && (target->finished || target->stopped)); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        RoutineWait w;
        w.kind = RoutineWait::Kind::Routine;
        w.child = target;
        detail::SuspendRoutine(h, std::move(w));
        if (nested) detail::StartNested(h, target);
    }
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(const Coroutine& c) { return {c.state(), false}; }
inline RoutineAwaiter operator co_await(Routine&& r) { return {r.Release(), true}; }

}  // namespace ta
