/*
 * Stands in for a device by keeping a map from voice id to last volume; ids count up from 1, and
 * unknown ids are ignored.
 */
#include "engine/audio/SilentBackend.h"

namespace ta {

VoiceId SilentBackend::Start(const AudioClip&, float volume, bool) {
    voices_[++last_] = volume;
    return last_;
}

void SilentBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second = volume;
}

float SilentBackend::volumeOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0f : it->second;
}

}  // namespace ta
