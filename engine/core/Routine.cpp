#include "engine/core/Routine.h"

#include "engine/core/App.h"

namespace ta {

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

void RoutineState::Stop() {
    stopped = true;
    for (auto& c : children) c->Stop();
}

Routine Routine::promise_type::get_return_object() {
    auto s = std::make_shared<RoutineState>();
    s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
    state = s.get();
    return Routine(std::move(s));
}

void Routine::promise_type::unhandled_exception() {
    if (App* app = App::TryCurrent()) {
        app->ReportUnhandled(std::current_exception());
    }
}

Routine::~Routine() = default;  // a routine never started is destroyed with its state

namespace detail {
void SuspendRoutine(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait) {
    RoutineState& s = *h.promise().state;
    App& app = s.owner->app();
    wait.setFrame = app.time.frameCount;
    if (wait.kind == RoutineWait::Kind::Seconds) wait.until += app.time.frameTime;
    s.wait = std::move(wait);
}

void StartNested(std::coroutine_handle<Routine::promise_type> parent, std::shared_ptr<RoutineState> child) {
    auto& p = *parent.promise().state;
    child->owner = p.owner;
    child->ownerLife = p.ownerLife;
    // A parent waits for one nested routine at a time: those it ran before are over, and a loop over
    // nested routines must not keep every frame it made.
    std::erase_if(p.children, [](const std::shared_ptr<RoutineState>& c) {
        return !c->running && (c->finished || c->stopped);
    });
    p.children.push_back(child);
    p.owner->app().AddRoutine(std::move(child));
}
}  // namespace detail

}  // namespace ta
