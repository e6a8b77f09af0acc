#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ta {

// Position, rotation and scale of an object relative to its parent, and the ordered children.
// Every GameObject has exactly one, created with it.
class Transform final : public Component {
public:
    Transform() { wantsUpdate = false; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void SetUp(const Vector3& dir) { SetRotation(Quaternion::FromToRotation(Vector3::up(), dir)); }

    // Rotates by Euler angles (degrees) in local space: Rotate(0, 0, 90) turns a quarter about z.
    void Rotate(float xDeg, float yDeg, float zDeg);
    void Rotate(const Vector3& eulerDeg) { Rotate(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return Quaternion::Inverse(rotation()) * world; }

    Transform* parent() const { return parent_; }
    Transform& root();
    // Keeps the world pose unless worldPositionStays is false.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& other) const;
    Transform* Find(std::string_view childName) const;

    // Bumped by every change of this transform or of an ancestor's pose; lets physics and
    // rendering notice a move made by code.
    unsigned long long poseVersion() const;

private:
    friend class App;
    friend class GameObject;
    void Touch() { ++version_; }
    void DetachFromParent();

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned long long version_ = 0;
};

}  // namespace ta
