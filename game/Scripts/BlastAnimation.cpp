/*
 * Turns the elapsed time into a frame index and puts that frame on the object's sprite.
 */
#include "game/Scripts/BlastAnimation.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/render/SpriteRenderer.h"

void BlastAnimation::Start() {
    Show(0);
}

void BlastAnimation::Update() {
    elapsed_ += ta::Time::deltaTime();
    if (frames_.empty() || duration_ <= 0) return;
    // With 8 frames over 1 s, 0.5 s gives index 4; at 1 s the index is 8 and is capped to 7.
    const auto frame = static_cast<size_t>(elapsed_ / duration_ * static_cast<float>(frames_.size()));
    Show(std::min(frame, frames_.size() - 1));
}

void BlastAnimation::Show(size_t frame) {
    if (frame >= frames_.size()) return;
    if (auto* sprite = gameObject().GetComponent<ta::SpriteRenderer>()) sprite->sprite = frames_[frame];
}
