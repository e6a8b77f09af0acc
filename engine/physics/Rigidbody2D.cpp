#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <algorithm>

#include "engine/core/App.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PhysicsWorld.h"

namespace ta {

namespace {
constexpr float kMinMass = 0.0001f;
// A body frozen on both axes must not give way to what pushes it (a wreck stays put under a tank).
// Box2D 2.4 has no immovable dynamic body, and a static or kinematic one would stop seeing static
// triggers, so it gets a mass that nothing in the game can move, and is put back after each step.
constexpr float kImmovableMass = 1e9f;
}  // namespace

void Rigidbody2D::OnEnable() {
    app().Get<PhysicsWorld>().AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    type_ = type;
    if (!body_) return;
    body_->SetType(physics::ToB2(type));
    ApplyMass();
}

Vector2 Rigidbody2D::linearVelocity() const {
    return body_ ? physics::FromB2(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetLinearVelocity(Vector2 v) {
    velocity_ = v;
    if (!body_) return;
    body_->SetLinearVelocity(physics::ToB2(v));
    StopFrozenAxes();
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetMass(float mass) {
    mass_ = std::max(mass, kMinMass);
    ApplyMass();
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    constraints_ = constraints;
    if (!body_) return;
    body_->SetFixedRotation(HasAll(constraints, RigidbodyConstraints2D::FreezeRotation));
    ApplyMass();
    frozenAt_ = physics::FromB2(body_->GetPosition());
    StopFrozenAxes();
}

Vector2 Rigidbody2D::position() const {
    return body_ ? physics::FromB2(body_->GetPosition()) : Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
    float radians = body_ ? body_->GetAngle() : physics::PlanarAngle(transform().rotation());
    return radians * Mathf::Rad2Deg;
}

void Rigidbody2D::StopFrozenAxes() {
    b2Vec2 v = body_->GetLinearVelocity();
    bool x = HasAll(constraints_, RigidbodyConstraints2D::FreezePositionX);
    bool y = HasAll(constraints_, RigidbodyConstraints2D::FreezePositionY);
    if (!x && !y) return;
    if (x) v.x = 0;
    if (y) v.y = 0;
    body_->SetLinearVelocity(v);
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
    // Box2D derives mass, centre and inertia from the shapes' areas; keep its centre and the spread
    // of the inertia, scaled to the mass this body is given.
    body_->ResetMassData();
    b2MassData data;
    body_->GetMassData(&data);
    float target = HasAll(constraints_, RigidbodyConstraints2D::FreezePosition) ? kImmovableMass : mass_;
    float offCentre = b2Dot(data.center, data.center);
    float inertiaAtCentre = data.I - data.mass * offCentre;
    float scale = data.mass > 0 ? target / data.mass : 1.0f;
    data.I = inertiaAtCentre * scale + target * offCentre;
    data.mass = target;
    body_->SetMassData(&data);
}

}  // namespace ta
