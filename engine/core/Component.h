#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace ta {

class App;
class GameObject;
class Transform;
struct Collision2D;
class Collider2D;

// The base of every component. Lifecycle, as the App calls it:
//  Awake      once, when the object is first active in the hierarchy after creation;
//  OnEnable   each time the component becomes active and enabled;
//  Start      once, before the first FixedUpdate/Update of an active and enabled component;
//  OnDisable  each time it stops being active and enabled, and before OnDestroy;
//  OnDestroy  once, when destroyed (only if Awake ran).
// Deactivating the object stops its routines; timed calls go on until cancelled or the object dies.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    App& app() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;
    bool CompareTag(std::string_view tag) const;

    // Routines: start at once (the first step runs inside this call), stop by handle or by name.
    Coroutine StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(const Coroutine& routine);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // Timed calls by name: first after `delay` seconds of game time, then every `period` (> 0).
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float period, std::function<void()> fn);
    template <class C>
    void Invoke(std::string name, float delay, void (C::*method)()) {
        Invoke(std::move(name), delay, [this, method] { (static_cast<C*>(this)->*method)(); });
    }
    template <class C>
    void InvokeRepeating(std::string name, float delay, float period, void (C::*method)()) {
        InvokeRepeating(std::move(name), delay, period, [this, method] { (static_cast<C*>(this)->*method)(); });
    }
    // Cancels every schedule of that name on this component (all of them without a name).
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // Physics contacts, delivered after the physics step.
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

    // Whether the engine calls Update/FixedUpdate/LateUpdate at all; components without
    // per-frame work may clear these in their constructor to keep the frame cheap.
    bool wantsUpdate = true;

private:
    friend class App;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool startPending_ = false;
};

}  // namespace ta
