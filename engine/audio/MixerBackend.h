#pragma once
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MixerDevice.h"

namespace ta {

class Log;

// Plays through SDL2_mixer: one mixer channel per voice, the clip's samples converted to the
// device's format once per clip file.
class MixerBackend : public AudioBackend {
public:
    MixerBackend(std::shared_ptr<MixerDevice> device, Log& log);
    ~MixerBackend() override;

    AudioBackendKind kind() const override { return AudioBackendKind::Mixer; }
    void Prepare(const AudioClip& clip) override;
    VoiceId Start(const AudioClip& clip, float volume, bool loop) override;
    void SetVolume(VoiceId voice, float volume) override { device_->SetVolume(voice, volume); }
    void Stop(VoiceId voice) override;
    int playingCount() const override;
    MixerDevice& device() { return *device_; }

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    std::shared_ptr<MixerDevice> device_;
    Log& log_;
    // Halted before the chunks are freed, and the chunks freed before the device can close.
    std::unordered_set<VoiceId> voices_;
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks_;  // a null entry remembers a failure
};

}  // namespace ta
