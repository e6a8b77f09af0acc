#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace ta {

class AudioSystem;

// Plays clips from its object. A sound lasts its clip's length of game time (a looping one until
// stopped), whichever backend makes it heard; disabling or destroying the source stops its sounds.
class AudioSource : public Component {
public:
    AudioSource() { wantsUpdate = false; }
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;         // read when Play starts the clip
    bool playOnAwake = true;   // plays `clip` each time the source becomes active and enabled

    float volume() const { return volume_; }
    // Kept within 0..1; sounds already playing follow at once.
    void SetVolume(float value);

    // Starts `clip` from the beginning, replacing the clip this source was playing; one-shots go on.
    void Play();
    // Plays a clip once beside whatever the source already plays, at volume() times volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Stops everything this source plays, one-shots included.
    void Stop();
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct Voice {
        VoiceId id = 0;
        double end = 0;  // game time; infinite for a loop
        float scale = 1;
        bool main = false;
    };
    bool CanPlay() const;
    void StartVoice(const AudioClip& c, float scale, bool isMain, bool looping);
    // Stops the sounds whose time is over; false when none is left.
    bool Expire(double now);
    // The backend is going away: its voices stop, their timing stays.
    void ReleaseVoices(AudioBackend& backend);
    AudioSystem* system() const;

    std::vector<Voice> voices_;
    float volume_ = 1;
    bool tracked_ = false;
};

}  // namespace ta
