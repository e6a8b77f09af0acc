#include "engine/physics/ContactRecorder.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta {

namespace {
Collider2D& ColliderOf(b2Fixture* f) {
    return *reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// Still taking part in contacts: not switched off, deactivated or destroyed, nor about to be.
bool Live(const Collider2D& c) {
    return c.alive() && c.isActiveAndEnabled() && !c.gameObject().destroyPending();
}

// Can still be told about a contact that ended.
bool Listening(const GameObject& go) {
    return go.alive() && go.activeInHierarchy() && !go.destroyPending();
}
}  // namespace

struct ContactRecorder::Side {
    Collider2D* self;
    Collider2D* other;
    b2Vec2 normal;  // out of other, towards self
};

bool ContactRecorder::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return matrix_.Collides(ColliderOf(a).layer_, ColliderOf(b).layer_);
}

void ContactRecorder::BeginContact(b2Contact* contact) {
    Record(contact, Kind::Enter);
}

void ContactRecorder::EndContact(b2Contact* contact) {
    Record(contact, Kind::Exit);
}

void ContactRecorder::Record(b2Contact* contact, Kind kind) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D& a = ColliderOf(fa);
    Collider2D& b = ColliderOf(fb);
    uint64_t lo = std::min(a.serial_, b.serial_), hi = std::max(a.serial_, b.serial_);
    Event& e =
        events_.emplace_back(Event{kind, fa->IsSensor() || fb->IsSensor(), lo << 32 | hi, Ref(a), Ref(b)});
    if (kind != Kind::Enter || e.trigger) return;
    // Sensor contacts have no manifold; solid ones have one as they begin.
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    e.pointCount = contact->GetManifold()->pointCount;
    e.normal = world.normal;
    for (int i = 0; i < e.pointCount; ++i) e.points[static_cast<size_t>(i)] = world.points[i];
}

void ContactRecorder::Deliver(App& app) {
    if (events_.empty()) return;
    delivering_.swap(events_);
    std::stable_sort(delivering_.begin(), delivering_.end(),
                     [](const Event& x, const Event& y) { return x.pair < y.pair; });
    for (const Event& e : delivering_) DeliverOne(app, e);
    delivering_.clear();
}

void ContactRecorder::DeliverOne(App& app, const Event& e) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) return;  // destroyed since: nothing to name
    if (e.kind == Kind::Enter && !(Live(*a) && Live(*b))) return;
    const Side sides[2] = {{a, b, -e.normal}, {b, a, e.normal}};
    for (const Side& side : sides) {
        // Both the collider's object and, for a collider on a child, the object of the body it belongs to.
        GameObject& own = side.self->gameObject();
        if (!Notify(app, e, side, own)) return;
        Rigidbody2D* body = side.self->attachedRigidbody();
        if (body && &body->gameObject() != &own && !Notify(app, e, side, body->gameObject())) return;
    }
}

// False once the contact is over for everyone: one of its colliders left during a hook.
bool ContactRecorder::Notify(App& app, const Event& e, const Side& side, GameObject& target) {
    Collision2D collision;
    if (!e.trigger) {
        collision.collider_ = side.other;
        collision.otherCollider_ = side.self;
        collision.rigidbody_ = side.other->attachedRigidbody();
        collision.otherRigidbody_ = side.self->attachedRigidbody();
        collision.count_ = e.pointCount;
        for (int i = 0; i < e.pointCount; ++i)
            collision.points_[static_cast<size_t>(i)] = {
                {e.points[static_cast<size_t>(i)].x, e.points[static_cast<size_t>(i)].y},
                {side.normal.x, side.normal.y}};
    }
    const auto& components = target.components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (e.kind == Kind::Enter) {
            if (!Live(*side.self) || !Live(*side.other)) return false;
        } else if (!Listening(target)) {
            return true;
        }
        Component& c = *components[i];
        if (!c.alive() || !c.isActiveAndEnabled()) continue;
        try {
            if (e.trigger) {
                if (e.kind == Kind::Enter)
                    c.OnTriggerEnter2D(*side.other);
                else
                    c.OnTriggerExit2D(*side.other);
            } else {
                if (e.kind == Kind::Enter)
                    c.OnCollisionEnter2D(collision);
                else
                    c.OnCollisionExit2D(collision);
            }
        } catch (...) {
            app.ReportUnhandled(std::current_exception());
        }
    }
    return true;
}

}  // namespace ta
