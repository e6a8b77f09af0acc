#include "engine/render/WorldPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"

namespace ta {

namespace {

bool OffScreen(const SDL_FRect& dst, const SDL_FPoint& pivot, int w, int h) {
    // The farthest corner from the pivot bounds the sprite whatever its rotation.
    float rx = std::max(pivot.x, dst.w - pivot.x);
    float ry = std::max(pivot.y, dst.h - pivot.y);
    float r = std::sqrt(rx * rx + ry * ry);
    float cx = dst.x + pivot.x;
    float cy = dst.y + pivot.y;
    return cx + r < 0 || cy + r < 0 || cx - r > w || cy - r > h;
}

void DrawOne(SDL_Renderer* renderer, TextureCache& textures, const CameraView& view, const SpriteRenderer& r) {
    const Sprite& sprite = *r.sprite;
    Color c = r.drawColor();
    if (c.a <= 0) return;
    SDL_Texture* texture = textures.Image(sprite.image);
    if (!texture) return;

    const Transform& t = r.transform();
    Vector3 scale = t.lossyScale();
    float unit = view.pixelsPerUnit() / sprite.pixelsPerUnit;  // screen pixels per sprite pixel
    float sx = unit * std::fabs(scale.x);
    float sy = unit * std::fabs(scale.y);
    if (sx <= 0 || sy <= 0) return;
    Vector2 at = view.WorldToScreen(Vector2(t.position()));
    // A negative scale mirrors the picture about its pivot.
    float px = scale.x < 0 ? sprite.width - sprite.pivot.x : sprite.pivot.x;
    float py = scale.y < 0 ? sprite.height - sprite.pivot.y : sprite.pivot.y;
    SDL_FPoint pivot{px * sx, py * sy};
    SDL_FRect dst{at.x - pivot.x, at.y - pivot.y, sprite.width * sx, sprite.height * sy};
    if (OffScreen(dst, pivot, view.screenWidth, view.screenHeight)) return;

    int flip = SDL_FLIP_NONE;
    if (scale.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
    // World angles turn counter-clockwise with y up; SDL's turn clockwise with y down.
    double angle = -static_cast<double>(t.eulerAngles().z);
    SDL_SetTextureColorMod(texture, c.R8(), c.G8(), c.B8());
    SDL_SetTextureAlphaMod(texture, c.A8());
    SDL_RenderCopyExF(renderer, texture, nullptr, &dst, angle, &pivot, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace

void WorldPass::Draw(SDL_Renderer* renderer, TextureCache& textures, const CameraView& view,
                     const std::vector<SpriteRenderer*>& visible) {
    sorted_.clear();
    for (SpriteRenderer* r : visible)
        if (r->sprite) sorted_.push_back(r);
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* r : sorted_) DrawOne(renderer, textures, view, *r);
}

}  // namespace ta
