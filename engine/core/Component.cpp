/*
 * Forwards a component's requests to its object and App, which hold the routines and timed calls.
 * The component passes itself as owner, so stopping or cancelling by name affects its own entries.
 * Nearly every method goes through gameObject_, which must be set first.
 */
#include "engine/core/Component.h"

#include "engine/core/App.h"

namespace ta {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
App& Component::app() const { return gameObject_->app(); }

bool Component::isActiveAndEnabled() const { return enabled_ && alive() && gameObject_->activeInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake, or under an inactive object, only the flag changes; the App is told only when
    // the effective state flips.
    if (!awoken_ || !gameObject_->activeInHierarchy()) return;
    app().EnableState(*this, value);
}

Coroutine Component::StartCoroutine(Routine routine, std::string name) {
    // Takes the state out of the routine; an empty routine yields an empty handle.
    auto state = routine.Release();
    if (!state) return {};
    if (!alive() || !gameObject_->activeInHierarchy()) {
        app().log.Error("Coroutine couldn't be started because the game object '" + gameObject_->name +
                        "' is inactive!");
        return {};
    }
    // Owner, life and name must be set before AddRoutine, because the first step runs inside that
    // call.
    state->owner = Ref<Component>(this);
    state->ownerLife = life();
    state->name = std::move(name);
    app().AddRoutine(state);
    return Coroutine(state);
}

void Component::StopCoroutine(const Coroutine& routine) {
    if (routine.state()) routine.state()->Stop();
}

void Component::StopCoroutine(std::string_view name) {
    app().StopRoutines(*this, name);
}

void Component::StopAllCoroutines() { app().StopRoutines(*this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    App& a = app();
    // The period of 0 marks a single call, which is why InvokeRepeating rejects periods of 0 or
    // less. At frameTime 10, a delay of 2 makes the call due at 12.
    a.timedCalls().Schedule(*this, std::move(name), a.time.frameTime + delay, 0, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float period, std::function<void()> fn) {
    App& a = app();
    if (period <= 0) {
        a.log.Error("InvokeRepeating: the period must be greater than 0");
        return;
    }
    a.timedCalls().Schedule(*this, std::move(name), a.time.frameTime + delay, period, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { app().timedCalls().Cancel(*this, name); }
void Component::CancelInvoke() { app().timedCalls().CancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return app().timedCalls().IsScheduled(*this, name); }

}  // namespace ta
