/*
 * Silences the object's audio source at the start, then raises it in steps that shrink near the
 * target.
 */
#include "game/Scripts/BGMNormaliser.h"

#include "engine/core/App.h"

namespace {
constexpr float kRiseEndsAt = 0.5f;
constexpr float kRisePerSecond = 0.1f;
}  // namespace

void BGMNormaliser::Start() {
    aS = gameObject().GetComponent<ta::AudioSource>();
    aS->SetVolume(0);
}

void BGMNormaliser::Update() {
    const float volume = aS->volume();
    if (volume >= kRiseEndsAt) return;
    // A 0.02 s frame closes 0.002 of the gap; the clamp keeps a very long frame from overshooting.
    const float t = ta::Mathf::Clamp01(ta::Time::deltaTime() * kRisePerSecond);
    aS->SetVolume(volume + (targetVolume - volume) * t);
}
