/*
 * Draws a list of sprites in sorting order through the camera's view. Draw filters and sorts the
 * list, then DrawOne works out each sprite's colour, size, pivot and angle in screen pixels and
 * leaves early when nothing would show. An upright, unmirrored sprite goes out as a plain copy; a
 * turned or mirrored one goes through DrawQuad as two triangles.
 */
#include "engine/render/WorldPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"

namespace ta {

namespace {

// Tests a circle around the pivot, so it may keep a sprite that is just outside but does not drop
// one that shows. A 100 by 50 sprite with a centred pivot gets a radius of about 56.
bool OffScreen(const SDL_FRect& dst, const SDL_FPoint& pivot, int w, int h) {
    // The farthest corner from the pivot bounds the sprite whatever its rotation.
    float rx = std::max(pivot.x, dst.w - pivot.x);
    float ry = std::max(pivot.y, dst.h - pivot.y);
    float r = std::sqrt(rx * rx + ry * ry);
    float cx = dst.x + pivot.x;
    float cy = dst.y + pivot.y;
    return cx + r < 0 || cy + r < 0 || cx - r > w || cy - r > h;
}

// The software renderer turns a rotated copy by making a new surface each time; a textured quad it
// fills directly, and an upright, unmirrored sprite it blits faster still.
void DrawQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect& dst, const SDL_FPoint& pivot,
              double angleDeg, bool mirrorX, bool mirrorY, const Color& c) {
    double rad = angleDeg * (3.14159265358979 / 180.0);
    float cs = static_cast<float>(std::cos(rad));
    float sn = static_cast<float>(std::sin(rad));
    // Corners relative to the pivot, in the order top left, top right, bottom right, bottom left;
    // u, v and kIndices rely on that order.
    const float lx[4] = {-pivot.x, dst.w - pivot.x, dst.w - pivot.x, -pivot.x};
    const float ly[4] = {-pivot.y, -pivot.y, dst.h - pivot.y, dst.h - pivot.y};
    // Mirroring swaps the texture coordinates and leaves the corners alone: with mirrorX the left
    // corners read u = 1 and the right ones u = 0.
    const float u0 = mirrorX ? 1.0f : 0.0f;
    const float v0 = mirrorY ? 1.0f : 0.0f;
    const float u[4] = {u0, 1 - u0, 1 - u0, u0};
    const float v[4] = {v0, v0, 1 - v0, 1 - v0};
    const SDL_Color color{c.R8(), c.G8(), c.B8(), c.A8()};
    const float ox = dst.x + pivot.x;
    const float oy = dst.y + pivot.y;
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {{ox + lx[i] * cs - ly[i] * sn, oy + lx[i] * sn + ly[i] * cs}, color, {u[i], v[i]}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, quad, 4, kIndices, 6);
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
    // The sign of the scale is dropped here and comes back as mirrorX and mirrorY, so sizes stay
    // positive.
    float sx = unit * std::fabs(scale.x);
    float sy = unit * std::fabs(scale.y);
    if (sx <= 0 || sy <= 0) return;
    Vector2 at = view.WorldToScreen(Vector2(t.position()));
    bool mirrorX = scale.x < 0;
    bool mirrorY = scale.y < 0;
    // A mirrored picture turns about its mirrored pivot.
    float px = mirrorX ? sprite.width - sprite.pivot.x : sprite.pivot.x;
    // A sprite 100 pixels wide with its pivot at 30 has it at 70 when mirrored, so the pivot's
    // place in the picture still lands on the object's position.
    float py = mirrorY ? sprite.height - sprite.pivot.y : sprite.pivot.y;
    SDL_FPoint pivot{px * sx, py * sy};
    SDL_FRect dst{at.x - pivot.x, at.y - pivot.y, sprite.width * sx, sprite.height * sy};
    if (OffScreen(dst, pivot, view.screenWidth, view.screenHeight)) return;

    // World angles turn counter-clockwise with y up; screen angles clockwise with y down.
    double angle = -std::remainder(static_cast<double>(t.eulerAngles().z), 360.0);
    // The remainder brings angles near a full turn close to 0, so 359.995 degrees also takes this
    // quick path.
    if (std::fabs(angle) < 0.01 && !mirrorX && !mirrorY) {
        // The modulation stays on the texture, which sprites with the same image share, so it is
        // set again before each copy.
        SDL_SetTextureColorMod(texture, c.R8(), c.G8(), c.B8());
        SDL_SetTextureAlphaMod(texture, c.A8());
        SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        return;
    }
    DrawQuad(renderer, texture, dst, pivot, angle, mirrorX, mirrorY, c);
}

}  // namespace

void WorldPass::Draw(SDL_Renderer* renderer, TextureCache& textures, const CameraView& view,
                     const std::vector<SpriteRenderer*>& visible) {
    sorted_.clear();
    // DrawOne dereferences the sprite without a check, so renderers without one are left out here.
    for (SpriteRenderer* r : visible)
        if (r->sprite) sorted_.push_back(r);
    // The sort must be stable, or sprites with equal orders could swap places.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* r : sorted_) DrawOne(renderer, textures, view, *r);
}

}  // namespace ta
