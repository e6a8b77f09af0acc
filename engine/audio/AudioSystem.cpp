/*
 * Owns the current backend, the clip cache and the list of sources that have been started. Sources
 * ask it for the backend at each use, so SwitchTo can replace the backend while they keep their
 * voices and end times. OnRender expires voices and drops sources with none left, keeping tracked_
 * in step with the list.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/App.h"

namespace ta {

AudioSystem::AudioSystem(App& app) : app_(app), backend_(std::make_unique<SilentBackend>()) {}

AudioSystem::~AudioSystem() {
    // A source that outlives the system then skips the lookup and Untrack in its destructor.
    for (AudioSource* s : sounding_) s->tracked_ = false;
}

bool AudioSystem::OpenDevice() {
    if (backend_->kind() == AudioBackendKind::Mixer) return true;
    std::string note;
    auto device = MixerDevice::Acquire(note);
    if (!device) {
        app_.log.Warning("Audio: " + note + "; sound is off");
        return false;
    }
    // A device together with a note means that the dummy driver was taken.
    if (!note.empty()) app_.log.Warning("Audio: " + note);
    SwitchTo(std::make_unique<MixerBackend>(device, app_.log));
    // Clips loaded while silent are converted now, so their first Start finds the chunk ready.
    for (auto& [path, clip] : clips_)
        if (clip) backend_->Prepare(*clip);
    app_.log.Info("Audio: playing through SDL2_mixer (" + device->driver() + ")");
    return true;
}

void AudioSystem::CloseDevice() {
    if (backend_->kind() != AudioBackendKind::Silent) SwitchTo(std::make_unique<SilentBackend>());
}

void AudioSystem::SwitchTo(std::unique_ptr<AudioBackend> next) {
    // The old backend must still exist here to stop its own voices; the sources stay listed, so
    // their sounds still expire on time.
    for (AudioSource* s : sounding_) s->ReleaseVoices(*backend_);
    backend_ = std::move(next);
}

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::filesystem::path& path) {
    std::string key = path.string();
    // The key is the path as given, so two spellings of one file make two entries.
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::string error;
    auto clip = AudioClip::Load(path, error);
    if (clip)
        backend_->Prepare(*clip);
    else
        app_.log.Error("Audio: cannot load " + key + ": " + error);
    clips_.emplace(key, clip);
    return clip;
}

void AudioSystem::Track(AudioSource& source) { sounding_.push_back(&source); }

void AudioSystem::Untrack(AudioSource& source) { std::erase(sounding_, &source); }

void AudioSystem::OnRender(App& app) {
    double now = app.time.time;
    // Expire does not call Untrack, so the list is not changed from inside this walk.
    std::erase_if(sounding_, [now](AudioSource* s) {
        bool keep = s->Expire(now);
        s->tracked_ = keep;
        return !keep;
    });
}

void AudioSystem::OnShutdown(App&) {
    for (AudioSource* s : sounding_) {
        s->ReleaseVoices(*backend_);
        s->tracked_ = false;
    }
    sounding_.clear();
    backend_ = std::make_unique<SilentBackend>();
}

}  // namespace ta
