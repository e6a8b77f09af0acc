#pragma once
#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/SdlSubsystem.h"

namespace ta {

// The process's one SDL2_mixer output, shared by every App that opened sound and closed when the
// last one lets go. Mixer channels are shared too, so each play gets a ticket: a channel is a voice's
// only while it plays that voice's ticket, and a finished channel that another voice took over is
// never stopped or turned down by the first.
class MixerDevice {
public:
    // Opens the device on first use. With no usable device (SDL picks ALSA and finds no card) it
    // falls back to SDL's dummy driver, which keeps the mixer's timing without sound; `note` then
    // says so. Null when even that fails, with the reason in `note`.
    static std::shared_ptr<MixerDevice> Acquire(std::string& note);
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // The ticket of the new voice, 0 when the chunk could not start.
    std::uint64_t Play(Mix_Chunk* chunk, float volume, bool loop);
    void SetVolume(std::uint64_t ticket, float volume);
    void Halt(std::uint64_t ticket);
    bool IsPlaying(std::uint64_t ticket);
    int channelCount();
    const std::string& driver() const { return driver_; }

private:
    MixerDevice() = default;
    bool Open(std::string& note);
    int ChannelOf(std::uint64_t ticket) const;  // -1 when the ticket no longer holds a channel

    std::mutex mutex_;
    std::unique_ptr<SdlSubsystem> audio_;
    bool opened_ = false;
    std::vector<std::uint64_t> tickets_;  // by channel
    std::uint64_t lastTicket_ = 0;
    std::string driver_;
};

}  // namespace ta
