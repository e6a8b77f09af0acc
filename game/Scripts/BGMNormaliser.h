#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

// Fades the music in from silence: each frame closes a tenth of the gap to the target per second, and
// the rise stops once the volume reaches 0.5, whatever the target.
class BGMNormaliser : public ta::Component {
public:
    explicit BGMNormaliser(float target = 0) : targetVolume(target) {}

    void Start() override;
    void Update() override;

private:
    ta::Ref<ta::AudioSource> aS;
    float targetVolume;
};
