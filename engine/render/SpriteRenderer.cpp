/*
 * Gives a renderer a private material on demand and keeps the SpriteRegistry informed as it is
 * enabled and disabled.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/App.h"
#include "engine/render/SpriteRegistry.h"

namespace ta {

Material& SpriteRenderer::material() {
    // Assigning another sharedMaterial makes this true again, so the next call copies that one.
    if (!own_ || sharedMaterial != own_) {
        own_ = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        sharedMaterial = own_;
    }
    return *own_;
}

Color SpriteRenderer::drawColor() const { return sharedMaterial ? color * sharedMaterial->color : color; }

void SpriteRenderer::OnEnable() { app().Get<SpriteRegistry>().Add(*this); }

void SpriteRenderer::OnDisable() { app().Get<SpriteRegistry>().Remove(*this); }

}  // namespace ta
