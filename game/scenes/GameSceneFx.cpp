/*
 * Adds the looping match music and a BGMNormaliser on the same object, with a target volume of
 * 0.8.
 */
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "game/Scripts/BGMNormaliser.h"
#include "game/scenes/MatchEffects.h"

namespace {
constexpr float kMusicTargetVolume = 0.8f;
}  // namespace

void AddMatchMusic(ta::App& app) {
    ta::GameObject& music = app.CreateGameObject("Music");
    auto& source = music.AddComponent<ta::AudioSource>();
    std::string error;
    source.clip = ta::AudioClip::Load("music/battle_loop.wav", error);
    // A missing track is only logged; the scene is still built, with a source that has no clip.
    if (!source.clip) app.log.Error("Match music: " + error);
    source.loop = true;
    music.AddComponent<BGMNormaliser>(kMusicTargetVolume);
}
