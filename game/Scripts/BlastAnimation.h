#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

// Plays the explosion's frames once, evenly over its duration, on the sprite of its own object; the
// last frame stays until the object is removed.
class BlastAnimation : public ta::Component {
public:
    explicit BlastAnimation(std::vector<std::shared_ptr<const ta::Sprite>> frames = {}, float duration = 1)
        : frames_(std::move(frames)), duration_(duration) {}

    void Start() override;
    void Update() override;

private:
    void Show(size_t frame);

    std::vector<std::shared_ptr<const ta::Sprite>> frames_;
    float duration_;
    float elapsed_ = 0;
};
