/*
 * Free functions that forward to the PhysicsWorld of the current App. World looks it up on each
 * call and nothing is cached, so a change of current App takes effect at the next call. Arguments
 * and results pass through unaltered, which leaves range checks and the meaning of a layer mask to
 * the world.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/App.h"

namespace ta::Physics2D {

namespace {
PhysicsWorld& World() {
    return App::Current().Get<PhysicsWorld>();
}
}  // namespace

Vector2 gravity() {
    return World().gravity();
}
void SetGravity(Vector2 gravity) {
    World().SetGravity(gravity);
}
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    World().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return World().GetIgnoreLayerCollision(layer1, layer2);
}
Collider2D* OverlapPoint(Vector2 point, int layerMask) {
    return World().OverlapPoint(point, layerMask);
}
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask) {
    return World().OverlapPointAll(point, layerMask);
}
Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle, int layerMask) {
    return World().OverlapBox(point, size, angle, layerMask);
}
std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle, int layerMask) {
    return World().OverlapBoxAll(point, size, angle, layerMask);
}

}  // namespace ta::Physics2D
