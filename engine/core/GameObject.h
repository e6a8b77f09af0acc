/*
 * An object owns its components and finds them by type, on itself or through the Transform tree in
 * either direction. Adding a component passes it to the App, which handles waking it. Lookups skip
 * components that are no longer alive, and the downward ones also skip inactive branches unless
 * asked otherwise.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ta {

class App;
class Scene;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    App& app() const { return *app_; }
    Transform& transform() const { return *transform_; }
    Scene* scene() const;
    unsigned long long id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    // Destroy was called on it, or on a parent, without a delay: it goes in this frame's deferred work.
    bool destroyPending() const;
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Outside a scene or template build, Awake and OnEnable run inside this call when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        // The reference is taken before the move, since c is null afterwards.
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    // Matches by dynamic_cast, so T may be a base class. The first live match in components_ order
    // wins, and null means none; the component's enabled flag is not considered.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
        return nullptr;
    }
    // Returns a separate list of non-owning pointers, which later additions do not update.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive children only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, as its descendants are inactive
        // in the hierarchy too.
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Starts with this object and then climbs to the root, nearest match first. Active state is
    // ignored, unlike in the downward search.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class App;
    friend class Transform;
    friend class Component;
    // Private, so only the friend classes can create an object. They must set app_ and transform_
    // before use, because the accessors dereference both without a check.
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        // Adds this object's matches before its children's, keeping the same depth-first order as
        // GetComponentInChildren.
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    App* app_ = nullptr;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // set on root objects; children read their root's
    unsigned long long id_ = 0;
    // This object's own switch; it is active in the hierarchy only if every ancestor's is on as
    // well.
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool destroyPending_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace ta
