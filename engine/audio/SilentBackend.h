#pragma once
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace ta {

// Plays nothing, for tests and machines without sound: a voice counts as playing from its start
// until its source stops it, which the source does when the clip's length of game time is over.
class SilentBackend : public AudioBackend {
public:
    AudioBackendKind kind() const override { return AudioBackendKind::Silent; }
    VoiceId Start(const AudioClip& clip, float volume, bool loop) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override { voices_.erase(voice); }
    int playingCount() const override { return static_cast<int>(voices_.size()); }
    // The volume a voice was last given, or -1 for a voice that is not playing.
    float volumeOf(VoiceId voice) const;

private:
    std::unordered_map<VoiceId, float> voices_;
    VoiceId last_ = 0;
};

}  // namespace ta
