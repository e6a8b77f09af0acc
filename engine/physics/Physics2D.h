#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace ta {

class Collider2D;

// The game's view of the current App's physics world.
namespace Physics2D {
inline constexpr int AllLayers = kAllLayers;
Vector2 gravity();
void SetGravity(Vector2 gravity);
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
Collider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);
std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = AllLayers);
// The angle is in degrees.
Collider2D* OverlapBox(Vector2 point, Vector2 size, float angle, int layerMask = AllLayers);
std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle, int layerMask = AllLayers);
}  // namespace Physics2D

}  // namespace ta
