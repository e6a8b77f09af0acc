#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The app's one sound-effect player. Each request plays its clip once from a short-lived object of
// the active scene, so a scene load cuts the sounds still playing.
//
// Slots: 0 shot fired, 1 ricochet, 2 explosion, 3 shell reloaded, 4 health pickup, 5 shield pickup,
// 6 zoom pickup, 7 button click.
class SFXManager : public ta::Component {
public:
    explicit SFXManager(std::vector<std::shared_ptr<ta::AudioClip>> clips = {}) : sfxClips(std::move(clips)) {
        wantsUpdate = false;
    }

    static SFXManager* Instance();

    void PlaySFX(ta::Vector3 pos, int index);

    void Start() override;

private:
    std::vector<std::shared_ptr<ta::AudioClip>> sfxClips;  // by slot
};
