/*
 * Turns clips into mixer chunks and plays them on the shared MixerDevice, whose tickets serve as
 * voice ids. voices_ holds the tickets this backend was given, so it stops its own sounds and
 * leaves those of other backends on the same device alone.
 */
#include "engine/audio/MixerBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace ta {

MixerBackend::MixerBackend(std::shared_ptr<MixerDevice> device, Log& log) : device_(std::move(device)), log_(log) {}

MixerBackend::~MixerBackend() {
    for (VoiceId v : voices_) device_->Halt(v);
    chunks_.clear();
}

Mix_Chunk* MixerBackend::ChunkFor(const AudioClip& clip) {
    std::string key = clip.file().string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.get();
    Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
    if (!chunk) log_.Error("Audio: cannot load " + key + ": " + Mix_GetError());
    // A null chunk is stored too, so a file that fails is tried and logged once; the map keeps
    // ownership of the returned pointer.
    return chunks_.emplace(key, chunk).first->second.get();
}

void MixerBackend::Prepare(const AudioClip& clip) { ChunkFor(clip); }

VoiceId MixerBackend::Start(const AudioClip& clip, float volume, bool loop) {
    // Voices that ended by themselves are forgotten here, so the set stays as small as what plays.
    std::erase_if(voices_, [this](VoiceId v) { return !device_->IsPlaying(v); });
    VoiceId v = device_->Play(ChunkFor(clip), volume, loop);
    // 0 means that nothing started, for a null chunk or with no channel to be had.
    if (v) voices_.insert(v);
    return v;
}

void MixerBackend::Stop(VoiceId voice) {
    if (voices_.erase(voice)) device_->Halt(voice);
}

int MixerBackend::playingCount() const {
    // Ended voices stay in the set until the next Start, so its size alone could be too high.
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [this](VoiceId v) { return device_->IsPlaying(v); }));
}

}  // namespace ta
