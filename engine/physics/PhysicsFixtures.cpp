// How components become bodies and fixtures, and how fixtures follow their colliders.
#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta {

namespace {
constexpr float kDensity = 1.0f;  // only its ratio between shapes matters: Rigidbody2D sets the mass

// Removes in constant time by moving the last element into the gap, so list order is not kept. The
// item's stored index must be current; if the item is itself the last one, it is overwritten with
// itself and popped.
template <class T>
void SwapRemove(std::vector<T*>& list, T& item, size_t T::*index) {
    size_t i = item.*index;
    list[i] = list.back();
    list[i]->*index = i;
    list.pop_back();
}

// Setting a body to the pose it already has makes Box2D recompute the broad-phase bounds of its
// fixtures, which editing a shape in place does not do.
void SyncProxies(b2Body& body) {
    body.SetTransform(body.GetPosition(), body.GetAngle());
}
}  // namespace

// ---- bodies -------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    Transform& t = rb.transform();
    b2BodyDef def;
    def.type = physics::ToB2(rb.type_);
    def.position = physics::ToB2(t.position());
    def.angle = physics::PlanarAngle(t.rotation());
    def.linearVelocity = physics::ToB2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_ * Mathf::Deg2Rad;
    def.gravityScale = rb.gravityScale_;
    def.bullet = rb.detection_ == CollisionDetectionMode2D::Continuous;
    def.fixedRotation = HasAll(rb.constraints_, RigidbodyConstraints2D::FreezeRotation);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    // body_ has to be set before the collider loop below, because FindOwner passes over a
    // rigidbody that has no body.
    rb.body_ = world_->CreateBody(&def);
    rb.world_ = this;
    // Recording the pose and version just used keeps SyncPoses from treating the starting pose as
    // a teleport.
    rb.syncedPosition_ = physics::FromB2(def.position);
    rb.syncedAngle_ = def.angle;
    rb.seenVersion_ = t.poseVersion();
    rb.frozenAt_ = rb.syncedPosition_;
    rb.index_ = bodies_.size();
    bodies_.push_back(&rb);
    rb.ApplyMass();
    // Colliders below that were static, or carried by a body further up, now move with this one.
    for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>()) {
        // Skips colliders not registered in this world, those already on this body, and those with
        // a nearer body of their own.
        if (c->world_ != this || c->owner_ == &rb || FindOwner(*c) != &rb) continue;
        Detach(*c);
        Attach(*c);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    // The velocities survive in the component, so AddBody can start the next body with them.
    rb.velocity_ = physics::FromB2(rb.body_->GetLinearVelocity());
    rb.angularVelocity_ = rb.body_->GetAngularVelocity() * Mathf::Rad2Deg;
    world_->DestroyBody(rb.body_);  // ends its contacts while the colliders can still be named
    rb.body_ = nullptr;
    rb.world_ = nullptr;
    // Colliders that stay on find their next body at the next step: during a deactivation or destroy
    // they are about to leave as well.
    for (Collider2D* c : rb.colliders_) {
        // DestroyBody has already freed the fixture, so the pointer is only cleared here.
        c->fixture_ = nullptr;
        c->owner_ = nullptr;
        MarkPending(*c);
    }
    rb.colliders_.clear();
    SwapRemove(bodies_, rb, &Rigidbody2D::index_);
}

// ---- colliders ----------------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D& c) {
    c.world_ = this;
    // The serial is given once and kept when the collider is removed and added again, so its place
    // in query results stays the same.
    if (c.serial_ == 0) c.serial_ = nextSerial_++;
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    Attach(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    Detach(c);
    if (c.pending_) {
        std::erase(pending_, &c);
        c.pending_ = false;
    }
    SwapRemove(colliders_, c, &Collider2D::index_);
    c.world_ = nullptr;
}

void PhysicsWorld::MarkPending(Collider2D& c) {
    // The flag keeps a collider from being queued twice.
    if (c.pending_) return;
    c.pending_ = true;
    pending_.push_back(&c);
}

// Walks from the collider's own object towards the root and returns the nearest rigidbody that is
// being simulated. One without a body is passed over in favour of one further up.
Rigidbody2D* PhysicsWorld::FindOwner(const Collider2D& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>(); rb && rb->body_) return rb;
    return nullptr;
}

ShapeFrame PhysicsWorld::FrameIn(const Rigidbody2D* owner, const Collider2D& c) const {
    const Transform& ct = c.transform();
    Vector3 lossy = ct.lossyScale();
    ShapeFrame frame{{}, 0, {lossy.x, lossy.y}};
    // Without an owner, or on the owner's own object, the shape sits at the body's origin and only
    // the scale matters.
    if (!owner || &owner->transform() == &ct) return frame;
    const Transform& bt = owner->transform();
    float bodyAngle = physics::PlanarAngle(bt.rotation());
    // Undoes the body's rotation to get a body-local offset. With the body at (2, 0) turned 90
    // degrees and the collider at (2, 3), the world offset (0, 3) becomes (3, 0).
    frame.position = physics::Rotate(Vector2(ct.position()) - Vector2(bt.position()), -bodyAngle);
    frame.angle = physics::PlanarAngle(ct.rotation()) - bodyAngle;
    return frame;
}

void PhysicsWorld::Attach(Collider2D& c) {
    Rigidbody2D* owner = FindOwner(c);
    Transform& t = c.transform();
    c.rawLayer_ = -1;
    UpdateLayer(c);
    c.seenVersion_ = t.poseVersion();
    c.frame_ = FrameIn(owner, c);
    b2Body* body = owner ? owner->body_ : nullptr;
    // A collider with no simulated rigidbody above it gets a static body of its own, placed at the
    // collider's pose.
    if (!body) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = physics::ToB2(t.position());
        def.angle = physics::PlanarAngle(t.rotation());
        c.ownBody_ = world_->CreateBody(&def);
        body = c.ownBody_;
    }
    // The shape can live on the stack because CreateFixture clones it.
    b2PolygonShape shape;
    c.WriteShape(shape, c.frame_);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = kDensity;
    def.isSensor = c.isTrigger_;
    PhysicsMaterial2D surface = c.material_ ? *c.material_ : PhysicsMaterial2D{};
    def.friction = surface.friction;
    def.restitution = surface.bounciness;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = body->CreateFixture(&def);
    if (owner) {
        c.owner_ = owner;
        owner->colliders_.push_back(&c);
        owner->ApplyMass();
    }
}

void PhysicsWorld::Detach(Collider2D& c) {
    // Destroying the private body takes its fixture along. On a shared body only the fixture goes,
    // and the mass is spread again over the shapes that remain.
    if (c.ownBody_) {
        world_->DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    } else if (c.fixture_ && c.owner_) {
        Rigidbody2D& owner = *c.owner_;
        owner.body_->DestroyFixture(c.fixture_);
        std::erase(owner.colliders_, &c);
        owner.ApplyMass();
    }
    c.fixture_ = nullptr;
    c.owner_ = nullptr;
}

void PhysicsWorld::Rebuild(Collider2D& c) {
    Detach(c);
    Attach(c);
}

void PhysicsWorld::Reshape(Collider2D& c) {
    // Changed in place: a new fixture would end and begin every contact it has.
    c.WriteShape(*static_cast<b2PolygonShape*>(c.fixture_->GetShape()), c.frame_);
    SyncProxies(*c.fixture_->GetBody());
    // A new size or offset shifts the centre of mass and the inertia.
    if (c.owner_) c.owner_->ApplyMass();
}

void PhysicsWorld::ApplyMaterial(Collider2D& c) {
    PhysicsMaterial2D surface = c.material_ ? *c.material_ : PhysicsMaterial2D{};
    c.fixture_->SetFriction(surface.friction);
    c.fixture_->SetRestitution(surface.bounciness);
    // Box2D stores the mixed friction and restitution in a contact when it is created, so contacts
    // that already exist must be mixed again. The list covers the whole body, hence the check for
    // this fixture.
    for (b2ContactEdge* e = c.fixture_->GetBody()->GetContactList(); e; e = e->next) {
        b2Contact* contact = e->contact;
        if (contact->GetFixtureA() != c.fixture_ && contact->GetFixtureB() != c.fixture_) continue;
        contact->ResetFriction();
        contact->ResetRestitution();
    }
}

void PhysicsWorld::UpdateLayer(Collider2D& c) {
    int raw = c.gameObject().layer;
    // The unclamped value is kept because SyncPoses compares it with the object's layer. Layer 40
    // is stored as 40 and handled as 0, so an unchanged bad layer is not reported again at each
    // step.
    c.rawLayer_ = raw;
    int layer = raw;
    if (layer < 0 || layer >= kLayerCount) {
        app_.log.Error(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]: '" +
            c.gameObject().name + "' is on layer " + std::to_string(raw) + ", handled as 0");
        layer = 0;
    }
    if (layer == c.layer_) return;
    c.layer_ = layer;
    // Makes Box2D put existing contacts through the contact filter again under the new layer.
    if (c.fixture_) c.fixture_->Refilter();
}

void PhysicsWorld::UpdatePose(Collider2D& c) {
    // A collider without a fixture is left alone; Flush attaches those that are pending, using
    // their pose at that time.
    if (!c.fixture_) return;
    Rigidbody2D* owner = FindOwner(c);
    if (owner != c.owner_) {  // reparented under another body, or out from under one
        Rebuild(c);
        return;
    }
    if (c.ownBody_) {
        Transform& t = c.transform();
        b2Vec2 p = physics::ToB2(t.position());
        float angle = physics::PlanarAngle(t.rotation());
        if (p != c.ownBody_->GetPosition() || angle != c.ownBody_->GetAngle())
            c.ownBody_->SetTransform(p, angle);
    }
    ShapeFrame frame = FrameIn(owner, c);
    // A child carried along by its body keeps the same frame, and for a collider with its own body
    // the frame holds only the scale. Plain movement therefore ends here, without touching the
    // shape or the mass.
    if (frame == c.frame_) return;
    c.frame_ = frame;
    Reshape(c);
}

}  // namespace ta
