/*
 * Decodes a WAV file through SDL just to learn its format and length, and returns a clip that
 * holds those facts and the path but no audio data.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include "engine/render/AssetPath.h"

namespace ta {

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string& error) {
    std::filesystem::path file = AssetPath(path);
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_FreeWAV(buffer);
    // One sample for every channel: 16-bit stereo takes 4 bytes, so 176400 bytes at 44100 Hz are
    // 44100 samples, or 1 s.
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "no samples";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = file.stem().string();
    clip->file_ = file;
    clip->frequency_ = spec.freq;
    clip->channels_ = spec.channels;
    clip->samples_ = bytes / frameBytes;
    clip->length_ = static_cast<float>(static_cast<double>(clip->samples_) / spec.freq);
    return clip;
}

}  // namespace ta
