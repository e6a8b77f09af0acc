#pragma once
#include <box2d/box2d.h>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/CollisionMatrix.h"

namespace ta {

class App;
struct Collision2D;

// Box2D's listener and filter for one world. Box2D reports contacts inside Step, and when bodies or
// fixtures are destroyed; they are only written down there and handed to components by Deliver, after
// the step, where callbacks may change the world.
class ContactRecorder final : public b2ContactListener, public b2ContactFilter {
public:
    explicit ContactRecorder(const CollisionMatrix& matrix) : matrix_(matrix) {}

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // Runs the hooks for everything recorded since the last delivery; what the hooks cause waits for the
    // next.
    void Deliver(App& app);
    void Clear() { events_.clear(); }

private:
    enum class Kind : uint8_t { Enter, Exit };
    struct Event {
        Kind kind;
        bool trigger;
        uint64_t pair;  // the two colliders' serials, lower first: the delivery order
        Ref<Collider2D> a, b;
        int pointCount = 0;
        b2Vec2 normal{0, 0};  // from a to b
        std::array<b2Vec2, 2> points{};
    };
    struct Side;

    void Record(b2Contact* contact, Kind kind);
    void DeliverOne(App& app, const Event& e);
    bool Notify(App& app, const Event& e, const Side& side, GameObject& target);

    const CollisionMatrix& matrix_;
    std::vector<Event> events_;
    std::vector<Event> delivering_;
};

}  // namespace ta
