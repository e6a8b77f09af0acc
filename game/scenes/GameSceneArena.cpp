/*
 * Builds the cameras, the floor and the four boundary walls of the match. Floor and walls share
 * Tile, which only draws; the walls alone get colliders, one per side however many blocks are
 * drawn on it. Tile works in its parent's local coordinates, so AddWall first shifts its corners
 * to the wall's centre.
 */
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MatchTemplates.h"

namespace {

using namespace game_scene;

constexpr ta::Color kOutside{0.10f, 0.11f, 0.10f, 1};
constexpr float kCameraDamping = 0.25f;

// Covers the area with copies of a square tile laid edge to edge from its lower left corner.
void Tile(ta::App& app, ta::Transform& parent, const std::shared_ptr<const ta::Sprite>& tile, float x0, float y0,
          float x1, float y1, int order) {
    if (!tile) return;
    // Width serves as the step both ways, so the tile must be square, and it must be above zero or
    // the loops would not end.
    const float step = tile->worldSize().x;
    int n = 0;
    // Positions are tile centres, hence the half step. A tile 2 units wide on the 32 x 20 floor
    // gives x from -15 to 15 and y from -9 to 9, so 16 x 10 tiles. When the area is no whole
    // number of tiles, the last one may stick out or fall short by up to half a tile.
    for (float y = y0 + step / 2; y < y1; y += step) {
        for (float x = x0 + step / 2; x < x1; x += step) {
            ta::GameObject& go = app.CreateGameObject("Tile" + std::to_string(n++), &parent);
            go.transform().SetLocalPosition({x, y, 0});
            auto& r = go.AddComponent<ta::SpriteRenderer>();
            r.sprite = tile;
            r.sortingOrder = order;
        }
    }
}

// One side of the boundary: a static collider over the whole side, drawn as a row of wall blocks.
void AddWall(ta::App& app, ta::Transform& parent, const std::string& name, float x0, float y0, float x1, float y1,
             const std::shared_ptr<const ta::Sprite>& block) {
    ta::GameObject& wall = app.CreateGameObject(name, &parent);
    wall.tag = "Barrier";
    wall.transform().SetLocalPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
    wall.AddComponent<ta::BoxCollider2D>().SetSize({x1 - x0, y1 - y0});
    // The corners relative to the wall's centre. WallTop runs from (-17, 10) to (17, 11), so its
    // centre is (0, 10.5) and its blocks fill (-17, -0.5) to (17, 0.5).
    Tile(app, wall.transform(), block, x0 - (x0 + x1) / 2, y0 - (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2,
         match_templates::kWallOrder);
}

}  // namespace

void BuildArena(ta::App& app) {
    auto& camera = app.CreateGameObject("Main Camera").AddComponent<ta::Camera>();
    camera.orthographicSize = kLensSize;
    camera.backgroundColor = kOutside;
    ta::GameObject& rig = app.CreateGameObject("FollowCamera");
    auto& follow = rig.AddComponent<ta::FollowCamera>();
    follow.lens.orthographicSize = kLensSize;
    follow.damping = kCameraDamping;

    ta::GameObject& arena = app.CreateGameObject("Arena");
    ta::GameObject& floor = app.CreateGameObject("Floor", &arena.transform());
    Tile(app, floor.transform(), ta::LoadSprite(app, "sprites/ground.png"), -kArenaHalfWidth, -kArenaHalfHeight,
         kArenaHalfWidth, kArenaHalfHeight, match_templates::kFloorOrder);

    const auto block = ta::LoadSprite(app, "sprites/arena_wall.png");
    const float w = kArenaHalfWidth, h = kArenaHalfHeight, t = kWallThickness;
    // Top and bottom extend by the wall thickness at both ends and so close the corners; left and
    // right span only the inner height, so the colliders meet without overlapping.
    AddWall(app, arena.transform(), "WallTop", -w - t, h, w + t, h + t, block);
    AddWall(app, arena.transform(), "WallBottom", -w - t, -h - t, w + t, -h, block);
    AddWall(app, arena.transform(), "WallLeft", -w - t, -h, -w, h, block);
    AddWall(app, arena.transform(), "WallRight", w, -h, w + t, h, block);
}
