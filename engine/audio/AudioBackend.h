#pragma once
#include <cstdint>

namespace ta {

class AudioClip;

enum class AudioBackendKind { Silent, Mixer };

// One sound that a backend plays; 0 is none.
using VoiceId = std::uint64_t;

// What makes the sound. Sources keep the timing themselves, on game time, so every backend plays a
// clip for the same length of game time; a backend only makes it heard (or not).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind kind() const = 0;
    // Gets a clip ready so its first play does not wait for the disk.
    virtual void Prepare(const AudioClip&) {}
    // 0 when it cannot play the clip now.
    virtual VoiceId Start(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // Voices still sounding.
    virtual int playingCount() const = 0;
};

}  // namespace ta
