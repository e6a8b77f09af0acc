#pragma once
#include <array>

namespace ta {
class App;
class GameObject;
class Transform;
namespace net {
class NetworkManager;
}
}  // namespace ta

// The templates of the match: the tank (the framework's player template), the local projectile and
// the barrier variants (networked, placed by the match manager).
namespace match_templates {
inline constexpr const char* kTank = "Tank";
inline constexpr const char* kShell = "Shell";
inline constexpr std::array<const char*, 3> kBarriers = {"BarrierCrate", "BarrierConcrete", "BarrierWall"};

// Shells fly on a layer of their own that does not collide with itself: shell-to-shell contacts
// would cost most of the physics time and no behaviour needs them.
inline constexpr int kProjectileLayer = 10;

// Draw order of the match's world sprites (the effects have theirs in MatchEffects.h).
inline constexpr int kFloorOrder = -10;
inline constexpr int kWallOrder = 2;
inline constexpr int kShellOrder = 4;
inline constexpr int kHullOrder = 5;
inline constexpr int kTurretOrder = 6;
}  // namespace match_templates

// Registers the match's templates and names the projectile layer. Once per App, after the effect
// templates (the tank refers to them) and before the match scene loads.
void RegisterMatchTemplates(ta::App& app);

// What a manager that plays the match needs before it starts: the tank as its player template, the
// barriers as network templates, and the match's networked classes for the protocol hash.
void ConfigureMatchNetwork(ta::App& app, ta::net::NetworkManager& manager);

