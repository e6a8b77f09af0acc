#include "game/Shell/SFXManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "game/Shell/Instance.h"

SFXManager* SFXManager::Instance() {
    return InstanceSlot<SFXManager>::Read();
}

void SFXManager::Start() {
    InstanceSlot<SFXManager>::Write(*this);
    ta::DontDestroyOnLoad(gameObject());
}

void SFXManager::PlaySFX(ta::Vector3 pos, int index) {
    // Callers pass constant slots; a wrong one is a programming error, not a reason to stop the game.
    if (index < 0 || static_cast<size_t>(index) >= sfxClips.size() || !sfxClips[index]) {
        app().log.Error("SFXManager: no clip in slot " + std::to_string(index));
        return;
    }
    const std::shared_ptr<ta::AudioClip>& clip = sfxClips[index];
    ta::GameObject& sound = app().CreateGameObject("SFX_" + std::to_string(index));
    sound.transform().SetPosition(pos);
    sound.AddComponent<ta::AudioSource>().PlayOneShot(clip);
    ta::Destroy(sound, clip->length());
}
