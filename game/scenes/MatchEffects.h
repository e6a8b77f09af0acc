#pragma once

namespace ta {
class App;
class GameObject;
class Transform;
}  // namespace ta

// The templates of the match's local effect objects: the three pickups that the match manager places,
// the two smoke puffs of the damage-smoke emitter and the blast of a destroyed tank. None of them is a
// networked object; each peer makes its own copies.
namespace effect_templates {
inline constexpr const char* kHealthIcon = "HealthIcon";  // tag "health++"
inline constexpr const char* kShieldIcon = "ShieldIcon";  // tag "shield"
inline constexpr const char* kCamIcon = "CamIcon";        // tag "camicon"
inline constexpr const char* kSmallPuff = "SmokePuffSmall";
inline constexpr const char* kBigPuff = "SmokePuffBig";
inline constexpr const char* kBlastParticle = "BlastParticle";

// Draw order of the effects among the match's sprites: pickups lie on the floor, smoke and the blast
// cover the tanks.
inline constexpr int kPickupOrder = 1;
inline constexpr int kHealthGlowOrder = 12;
inline constexpr int kShieldOrder = 13;
inline constexpr int kMuzzleFlashOrder = 14;
inline constexpr int kSmokeOrder = 20;
inline constexpr int kBlastOrder = 30;
}  // namespace effect_templates

// The layers tanks are on: "Player", and "InvisiblePlayer" while a tank's invisibility toggle is on.
inline constexpr int kPlayerLayer = 8;
inline constexpr int kInvisiblePlayerLayer = 9;

// Names the two layers and registers the effect templates. Once per App, before the match scene loads.
void RegisterEffectTemplates(ta::App& app);

// The tank template's effect children, for the tank's builder, which has put FX on `tank` already:
// the damage-smoke emitter (hidden), the shield sprite (hidden) and the healing glow (transparent) on
// the tank, the muzzle flash (hidden) on the muzzle; FX is pointed at them and at the blast template.
void AddTankEffects(ta::GameObject& tank, ta::Transform& muzzle);

// The match music, fading in, for the match scene's builder.
void AddMatchMusic(ta::App& app);
