/*
 * Answers questions that depend on an object's ancestors by walking the parent chain on each call,
 * with no cached result to keep current.
 */
#include "engine/core/GameObject.h"

#include "engine/core/App.h"

namespace ta {

Scene* GameObject::scene() const {
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

bool GameObject::destroyPending() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (t->gameObject().destroyPending_) return true;
    return false;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool before = activeInHierarchy();
    activeSelf_ = value;
    // Under an inactive parent both values are false, so only activeSelf_ changes and no component
    // is notified.
    if (activeInHierarchy() != before) app_->RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) { app_->Attach(*this, std::move(c)); }

}  // namespace ta
