/*
 * Keeps a list of voices for the source, each with an end in game time, and passes starts, stops
 * and volumes to the backend that the AudioSystem holds at that moment. Play and PlayOneShot both
 * go through StartVoice, which also puts the source on the system's list; the system then calls
 * Expire from OnRender until no voice is left. isPlaying compares the recorded ends with the
 * clock, so its answer does not depend on a sound device.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"

namespace ta {

// The system holds plain pointers to its tracked sources, so a tracked one must take itself off
// the list before its memory goes.
AudioSource::~AudioSource() {
    if (!tracked_) return;
    if (AudioSystem* audio = system()) {
        for (const Voice& v : voices_) audio->backend().Stop(v.id);
        audio->Untrack(*this);
    }
}

AudioSystem* AudioSource::system() const { return app().TryGet<AudioSystem>(); }

void AudioSource::SetVolume(float value) {
    volume_ = std::clamp(value, 0.0f, 1.0f);
    if (voices_.empty()) return;
    AudioBackend& backend = app().Get<AudioSystem>().backend();
    // The voice's own scale is applied again: volume 0.5 with a scale of 0.4 gives 0.2.
    for (const Voice& v : voices_) backend.SetVolume(v.id, volume_ * v.scale);
}

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled()) return true;
    app().log.Warning("Can not play a disabled audio source");
    return false;
}

void AudioSource::StartVoice(const AudioClip& c, float scale, bool isMain, bool looping) {
    AudioSystem& audio = app().Get<AudioSystem>();
    double now = app().time.time;
    Expire(now);
    Voice v;
    v.id = audio.backend().Start(c, volume_ * scale, looping);
    // A 2.5 second clip started at 10 ends at 12.5; infinity is later than any clock value, so
    // Expire leaves a loop alone.
    v.end = looping ? std::numeric_limits<double>::infinity() : now + c.length();
    v.scale = scale;
    v.main = isMain;
    voices_.push_back(v);
    // Stop empties voices_ but leaves tracked_ set until the next OnRender, so a restart in
    // between does not list the source twice.
    if (!tracked_) {
        audio.Track(*this);
        tracked_ = true;
    }
}

void AudioSource::Play() {
    if (!clip || !CanPlay()) return;
    AudioBackend& backend = app().Get<AudioSystem>().backend();
    std::erase_if(voices_, [&backend](const Voice& v) {
        if (v.main) backend.Stop(v.id);
        return v.main;
    });
    StartVoice(*clip, 1, true, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        app().log.Warning("PlayOneShot was called with a null AudioClip.");
        return;
    }
    if (!CanPlay()) return;
    // A negative scale becomes 0, but there is no upper limit here: scale 2 at volume 0.4 asks the
    // backend for 0.8.
    StartVoice(*oneShot, std::max(0.0f, volumeScale), false, false);
}

void AudioSource::Stop() {
    if (voices_.empty()) return;
    AudioBackend& backend = app().Get<AudioSystem>().backend();
    for (const Voice& v : voices_) backend.Stop(v.id);
    voices_.clear();
}

bool AudioSource::isPlaying() const {
    double now = app().time.time;
    return std::any_of(voices_.begin(), voices_.end(), [now](const Voice& v) { return v.end > now; });
}

// Uses the same test as isPlaying: a voice is over once now reaches its end.
bool AudioSource::Expire(double now) {
    if (voices_.empty()) return false;
    AudioBackend& backend = app().Get<AudioSystem>().backend();
    std::erase_if(voices_, [&backend, now](const Voice& v) {
        if (v.end > now) return false;
        backend.Stop(v.id);
        return true;
    });
    return !voices_.empty();
}

void AudioSource::ReleaseVoices(AudioBackend& backend) {
    for (Voice& v : voices_) {
        backend.Stop(v.id);
        // Both backends number voices from 1, so an old id could name another voice in the next
        // backend; 0 names none.
        v.id = 0;
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace ta
