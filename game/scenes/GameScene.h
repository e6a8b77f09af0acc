#pragma once

namespace ta {
class App;
class Canvas;
class GameObject;
class Slider;
}  // namespace ta

// The match scene "Game": the arena, its cameras, the match manager and the HUD. Other parts add
// what they put in the scene through one-line calls in BuildGameScene.
namespace game_scene {
// Inner half-extents of the arena, in world units; the boundary walls stand just outside.
inline constexpr float kArenaHalfWidth = 16;
inline constexpr float kArenaHalfHeight = 10;
inline constexpr float kWallThickness = 1;
// Half-extents of where the match manager places barriers and pickups: inside the walls with room
// for the largest barrier.
inline constexpr float kMapXRange = 13;
inline constexpr float kMapYRange = 8;
// Half the visible height; at 16:9 the view is about 17.8 x 10 units.
inline constexpr float kLensSize = 5;
}  // namespace game_scene

// What the HUD builder made, for the match manager's scene fields.
struct GameHud {
    ta::Canvas& canvas;
    ta::Slider& healthBar;
    ta::GameObject& fireBtn;
};

// The floor, the boundary walls tagged "Barrier", the main camera and the follow camera.
void BuildArena(ta::App& app);
// The match's own canvas: health bar, fire control, move and aim sticks, frame-rate overlay.
GameHud BuildGameHud(ta::App& app);
// The match manager "GameManager" with its scene fields.
void AddGameManager(ta::App& app, const GameHud& hud);
