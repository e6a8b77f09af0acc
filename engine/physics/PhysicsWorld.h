#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/CollisionMatrix.h"

class b2World;
class b2Body;

namespace ta {

class App;
class Collider2D;
class ContactRecorder;
class Rigidbody2D;
struct ShapeFrame;

inline constexpr int kAllLayers = ~0;

// The App's two-dimensional physics: one Box2D world, made on first use. Each fixed step, after
// FixedUpdate: moves made by code reach the bodies, the world steps, bodies write their poses back to
// their transforms, then the step's contacts are delivered (sorted by the creation order of the two
// colliders, each pair in the order its contacts began and ended).
class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(App& app);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void OnFixedStep(App& app, double dt) override;
    void OnShutdown(App& app) override;

    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);

    // Layers in 0..31; throws std::out_of_range otherwise. Project data: set once at start-up.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    // Colliders (triggers too) on the layers of the mask, in creation order; the first one for the
    // single forms, null when there is none. The box angle is in degrees.
    Collider2D* OverlapPoint(Vector2 point, int layerMask = kAllLayers);
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = kAllLayers);
    Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle, int layerMask = kAllLayers);
    std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                           int layerMask = kAllLayers);

private:
    friend class Rigidbody2D;
    friend class Collider2D;

    // Component side
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void Rebuild(Collider2D& c);
    void Reshape(Collider2D& c);
    void ApplyMaterial(Collider2D& c);

    // Fixtures
    void Attach(Collider2D& c);
    void Detach(Collider2D& c);
    void MarkPending(Collider2D& c);
    Rigidbody2D* FindOwner(const Collider2D& c) const;
    ShapeFrame FrameIn(const Rigidbody2D* owner, const Collider2D& c) const;
    void UpdateLayer(Collider2D& c);
    void UpdatePose(Collider2D& c);

    // Step
    void Flush();
    void SyncPoses();
    void HoldFrozenAxes();
    void WriteBack();
    template <class Query>
    std::vector<Collider2D*> Collect(Query&& query, int layerMask);

    App& app_;
    CollisionMatrix matrix_;
    std::unique_ptr<ContactRecorder> contacts_;
    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Collider2D*> pending_;
    uint32_t nextSerial_ = 1;
};

}  // namespace ta
