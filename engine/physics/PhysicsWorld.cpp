#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

void CheckLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0.." +
                                std::to_string(kLayerCount - 1));
}
}  // namespace

PhysicsWorld::PhysicsWorld(App& app)
    : app_(app),
      contacts_(std::make_unique<ContactRecorder>(matrix_)),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {
    world_->SetContactListener(contacts_.get());
    world_->SetContactFilter(contacts_.get());
    // Box2D skips the contacts of sleeping bodies: a pickup placed on an idle tank, or a collider moved by
    // code on a resting body, would go unnoticed until something woke it.
    world_->SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnShutdown(App&) {
    // Every component is gone by now; what is left is recorded contacts that nobody will receive.
    contacts_->Clear();
}

Vector2 PhysicsWorld::gravity() const {
    return physics::FromB2(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    world_->SetGravity(physics::ToB2(gravity));
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    if (matrix_.Collides(layer1, layer2) == !ignore) return;
    matrix_.SetCollides(layer1, layer2, !ignore);
    for (Collider2D* c : colliders_)
        if (c->fixture_ && (c->layer_ == layer1 || c->layer_ == layer2)) c->fixture_->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    CheckLayer(layer1);
    CheckLayer(layer2);
    return !matrix_.Collides(layer1, layer2);
}

// ---- step ---------------------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep(App& app, double dt) {
    Flush();
    SyncPoses();
    for (Rigidbody2D* rb : bodies_)
        if (rb->constraints_ != RigidbodyConstraints2D::None)
            rb->frozenAt_ = physics::FromB2(rb->body_->GetPosition());
    world_->Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
    HoldFrozenAxes();
    WriteBack();
    contacts_->Deliver(app);
}

void PhysicsWorld::Flush() {
    if (pending_.empty()) return;
    auto waiting = std::move(pending_);
    pending_.clear();
    for (Collider2D* c : waiting) {
        c->pending_ = false;
        if (!c->fixture_) Attach(*c);
    }
}

void PhysicsWorld::SyncPoses() {
    for (Rigidbody2D* rb : bodies_) {
        Transform& t = rb->transform();
        unsigned long long version = t.poseVersion();
        if (version == rb->seenVersion_) continue;
        rb->seenVersion_ = version;
        Vector2 p = t.position();
        float angle = physics::PlanarAngle(t.rotation());
        // The transform knows the angle only up to whole turns; keep the body's count of them.
        if (std::fabs(std::remainder(angle - rb->syncedAngle_, 2.0f * b2_pi)) < 1e-6f)
            angle = rb->syncedAngle_;
        if (p == rb->syncedPosition_ && angle == rb->syncedAngle_) continue;
        // A teleport: Box2D starts the next sweep from here, so nothing between the old and the new pose
        // is hit on the way.
        rb->body_->SetTransform(physics::ToB2(p), angle);
        rb->syncedPosition_ = p;
        rb->syncedAngle_ = angle;
    }
    for (Collider2D* c : colliders_) {
        if (c->gameObject().layer != c->rawLayer_) UpdateLayer(*c);
        unsigned long long version = c->transform().poseVersion();
        if (version == c->seenVersion_) continue;
        c->seenVersion_ = version;
        UpdatePose(*c);
    }
}

void PhysicsWorld::HoldFrozenAxes() {
    for (Rigidbody2D* rb : bodies_) {
        bool x = HasAll(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
        bool y = HasAll(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
        if (!x && !y) continue;
        b2Vec2 p = rb->body_->GetPosition();
        b2Vec2 held{x ? rb->frozenAt_.x : p.x, y ? rb->frozenAt_.y : p.y};
        if (held.x != p.x || held.y != p.y) rb->body_->SetTransform(held, rb->body_->GetAngle());
        rb->StopFrozenAxes();
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody2D* rb : bodies_) {
        if (rb->type_ == RigidbodyType2D::Static) continue;
        const b2Vec2& p = rb->body_->GetPosition();
        float angle = rb->body_->GetAngle();
        bool moved = p.x != rb->syncedPosition_.x || p.y != rb->syncedPosition_.y;
        bool turned = angle != rb->syncedAngle_;
        if (!moved && !turned) continue;
        Transform& t = rb->transform();
        if (moved) t.SetPosition({p.x, p.y, t.position().z});
        if (turned) t.SetRotation(physics::RotationAboutZ(angle));
        rb->syncedPosition_ = physics::FromB2(p);
        rb->syncedAngle_ = angle;
        rb->seenVersion_ = t.poseVersion();
        // Colliders on children moved with the body, not relative to it.
        for (Collider2D* c : rb->colliders_) c->seenVersion_ = c->transform().poseVersion();
    }
}

}  // namespace ta
