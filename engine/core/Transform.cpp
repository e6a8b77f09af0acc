/*
 * Stores a pose only relative to the parent and works out world values by walking up the parent
 * chain on every call, so moving a parent needs no update of its children. World setters convert
 * into the parent's space and store the local result. Every pose setter bumps a version, which
 * poseVersion sums along the chain to reveal moves made further up.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"

namespace ta {

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalizing on every store keeps rounding errors from building up over many Rotate calls.
    localRotation_ = q.normalized();
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

Vector3 Transform::lossyScale() const {
    // A product per axis that ignores rotations between the levels.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    // An axis on which the parent's scale is 0 cannot be undone and gives local 0.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Rotate(float xDeg, float yDeg, float zDeg) {
    SetLocalRotation(localRotation_ * Quaternion::Euler(xDeg, yDeg, zDeg));
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale, then rotate, then move. Unrotated, with scale 2 and position (1, 0, 0), the point (3,
    // 0, 0) becomes (7, 0, 0) in the parent's space.
    Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // Undoes the outermost ancestor first, the reverse order of TransformPoint.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 q = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    auto inv = [](float s) { return s == 0.0f ? 0.0f : 1.0f / s; };
    return {q.x * inv(localScale_.x), q.y * inv(localScale_.y), q.z * inv(localScale_.z)};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts a transform as its own child, so this refuses parenting to itself too. It
    // throws before anything has changed.
    if (newParent && newParent->IsChildOf(*this)) throw std::logic_error("SetParent would make a cycle");
    // Both must be read while the old parent is still linked. Scale is not converted, so
    // lossyScale may change.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    const unsigned long long versionBefore = poseVersion();
    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    App& a = app();
    a.MoveRoot(go, parent_ == nullptr, newParent == nullptr);
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // Example: version 3 under a parent at 10 reads 13. Detaching with the pose kept touches three
    // times and reads 6, so 13 - 6 + 1 = 8 is added, giving 14.
    Touch();
    // The version sums the chain, so leaving a parent could bring it back to a value already handed out.
    if (unsigned long long now = poseVersion(); now <= versionBefore) version_ += versionBefore - now + 1;
    if (go.activeInHierarchy() != wasActive) a.RefreshActive(go);
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("Transform child out of bounds");
    return *children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    std::erase(s, this);
    // The list is one shorter here, so index is the final place: moving A to 2 in A, B, C gives B,
    // C, A.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Looks at direct children only; the first match in sibling order wins, and null means none.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name == childName) return c;
    return nullptr;
}

unsigned long long Transform::poseVersion() const { return version_ + (parent_ ? parent_->poseVersion() : 0); }

}  // namespace ta
