#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta::test {

inline constexpr double kStep = 0.02;  // one fixed step per frame

// One hook call as a Probe saw it.
struct Seen {
    std::string hook;       // "CollisionEnter", "CollisionExit", "TriggerEnter", "TriggerExit"
    std::string other;      // the other object: its body's object, or the collider's own
    std::string collider;   // the object of the other collider itself
    std::string rigidbody;  // the object of the other collider's body; empty for none
    std::string self;       // the object of the receiving collider (collisions only)
    std::vector<ContactPoint2D> points;
};

using Journal = std::vector<Seen>;

inline int Count(const Journal& journal, std::string_view hook) {
    int n = 0;
    for (const Seen& s : journal) n += s.hook == hook;
    return n;
}

// Records every contact hook of its object; `react` runs after each record. The journal is shared, so
// a test can read it after the object is gone.
class Probe : public Component {
public:
    Probe() { wantsUpdate = false; }
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::function<void(Probe&, const Seen&)> react;

    const Journal& seen() const { return *journal; }
    int Count(std::string_view hook) const { return test::Count(*journal, hook); }
    const Seen* First(std::string_view hook) const {
        for (const Seen& s : *journal)
            if (s.hook == hook) return &s;
        return nullptr;
    }

    void OnCollisionEnter2D(const Collision2D& c) override { Note("CollisionEnter", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("TriggerExit", other); }

private:
    static std::string BodyName(const Rigidbody2D* rb) { return rb ? rb->gameObject().name : std::string(); }
    void Note(const char* hook, const Collision2D& c) {
        Seen s{hook,
               c.gameObject().name,
               c.collider().gameObject().name,
               BodyName(c.rigidbody()),
               c.otherCollider().gameObject().name,
               {c.contacts().begin(), c.contacts().end()}};
        Record(s);
    }
    void Note(const char* hook, Collider2D& other) {
        Rigidbody2D* rb = other.attachedRigidbody();
        Seen s{hook,
               rb ? rb->gameObject().name : other.gameObject().name,
               other.gameObject().name,
               BodyName(rb),
               {},
               {}};
        Record(s);
    }
    void Record(const Seen& s) {
        journal->push_back(s);
        if (react) react(*this, s);
    }
};

// Sets its body's velocity every fixed step, as the game's movement does, and notes where the body was.
class Driver : public Component {
public:
    Vector2 velocity;
    std::function<void(Driver&)> steer;  // runs first each step; may change `velocity` and the transform
    std::vector<Vector2> path;

    void FixedUpdate() override {
        auto* rb = gameObject().GetComponent<Rigidbody2D>();
        path.push_back(rb->position());
        if (steer) steer(*this);
        rb->SetLinearVelocity(velocity);
    }
};

struct BodyDef {
    std::string name;
    Vector2 position;
    Vector2 size{1, 1};
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    bool continuous = false;
    bool trigger = false;
    int layer = 0;
};

// An object with a body, a box and a Probe; no gravity (the game is seen from above).
inline GameObject& MakeBody(App& app, const BodyDef& def) {
    GameObject& go = app.CreateGameObject(def.name);
    go.layer = def.layer;
    go.transform().SetPosition(def.position);
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.SetBodyType(def.type);
    rb.SetGravityScale(0);
    if (def.continuous) rb.SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    auto& box = go.AddComponent<BoxCollider2D>();
    box.SetSize(def.size);
    box.SetIsTrigger(def.trigger);
    go.AddComponent<Probe>();
    return go;
}

// An object with a box and a Probe and no body: a static collider.
inline GameObject& MakeWall(App& app, std::string name, Vector2 position, Vector2 size, bool trigger = false,
                            Transform* parent = nullptr) {
    GameObject& go = app.CreateGameObject(std::move(name), parent);
    go.transform().SetPosition(position);
    auto& box = go.AddComponent<BoxCollider2D>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    go.AddComponent<Probe>();
    return go;
}

inline Driver& Drive(GameObject& go, Vector2 velocity) {
    auto* d = go.GetComponent<Driver>();
    if (!d) d = &go.AddComponent<Driver>();
    d->velocity = velocity;
    return *d;
}

inline Probe& ProbeOf(GameObject& go) {
    return *go.GetComponent<Probe>();
}
inline Rigidbody2D& BodyOf(GameObject& go) {
    return *go.GetComponent<Rigidbody2D>();
}

inline void Steps(App& app, int n) {
    for (int i = 0; i < n; ++i) app.Step(kStep);
}

}  // namespace ta::test
