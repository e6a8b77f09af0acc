#pragma once
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace ta {

// Draws a sprite in the world at its object's position, turned by the object's rotation about z and
// scaled by its scale. Sprites with a higher sortingOrder cover lower ones; equal orders draw in the
// order they became visible.
class SpriteRenderer : public Component {
public:
    SpriteRenderer() { wantsUpdate = false; }

    std::shared_ptr<const Sprite> sprite;
    Color color = Color::white();  // tint, alpha included
    int sortingOrder = 0;
    // Shared between renderers; null stands for the plain white material.
    std::shared_ptr<Material> sharedMaterial;

    // This renderer's own material. The first use copies the shared one and puts the copy in its place,
    // so a change made through it shows on this sprite only, never on others that shared the original.
    Material& material();
    // The colour the sprite is drawn with: tint times material colour.
    Color drawColor() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> own_;
};

}  // namespace ta
