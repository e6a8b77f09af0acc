/*
 * Opens one mixer output for the process and hands out tickets for the sounds on its channels.
 * Acquire returns the living device or opens a new one, and the last shared_ptr to go closes it.
 * tickets_ records which ticket holds each channel; Play overwrites the entry, after which the old
 * ticket finds no channel and calls with it do nothing. mutex_ guards this table, since Apps on
 * several threads may share the device.
 */
#include "engine/audio/MixerDevice.h"

#include <algorithm>
#include <cmath>

namespace ta {

namespace {
constexpr int kFrequency = 44100;
// 1024 samples at 44100 per second make a buffer of about 23 ms; a larger one delays sounds more,
// a smaller one leaves less time to refill it.
constexpr int kChunkSamples = 1024;
// A burst of shots, ricochets and an explosion fits in the first allocation; more channels are
// added when every one is busy, up to a limit past which the oldest sounds would be inaudible anyway.
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 512;

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64; volumes outside 0..1 are clamped first.
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

struct DeviceSlot {
    std::mutex mutex;
    // Weak, so that the slot itself does not keep the device open.
    std::weak_ptr<MixerDevice> device;
};

DeviceSlot& Slot() {
    static DeviceSlot slot;
    return slot;
}
}  // namespace

std::shared_ptr<MixerDevice> MixerDevice::Acquire(std::string& note) {
    auto& slot = Slot();
    // Held while the device opens, so two threads cannot both find the slot empty and open it
    // twice.
    std::lock_guard lock(slot.mutex);
    if (auto existing = slot.device.lock()) return existing;
    std::shared_ptr<MixerDevice> device(new MixerDevice());
    if (!device->Open(note)) return nullptr;
    slot.device = device;
    return device;
}

bool MixerDevice::Open(std::string& note) {
    audio_ = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
    if (audio_->ok() && Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSamples) == 0) {
        opened_ = true;
    } else {
        // Copied now, because the second attempt may overwrite SDL's error text.
        std::string first = audio_->ok() ? std::string(Mix_GetError()) : audio_->error();
        // SDL's audio must shut down first, as the driver is chosen when it starts.
        audio_.reset();
        // The environment's driver choice would win over a plain hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        audio_ = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
        if (!audio_->ok()) {
            note = "no sound device (" + first + ") and no dummy driver (" + audio_->error() + ")";
            audio_.reset();
            return false;
        }
        if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
            note = "no sound device (" + first + ") and the dummy driver failed (" + Mix_GetError() + ")";
            audio_.reset();
            return false;
        }
        opened_ = true;
        note = "no sound device (" + first + "): using SDL's dummy audio driver";
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    // Sized by the number of channels the mixer really granted; 0 marks a channel without a
    // ticket.
    tickets_.assign(Mix_AllocateChannels(kInitialChannels), 0);
    return true;
}

MixerDevice::~MixerDevice() {
    // Mixer calls are made only if it was opened, and they must come before SDL's audio subsystem
    // goes.
    if (opened_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    audio_.reset();
}

int MixerDevice::ChannelOf(std::uint64_t ticket) const {
    // Without this test, 0 would match the first free channel.
    if (ticket == 0) return -1;
    auto it = std::find(tickets_.begin(), tickets_.end(), ticket);
    return it == tickets_.end() ? -1 : static_cast<int>(it - tickets_.begin());
}

std::uint64_t MixerDevice::Play(Mix_Chunk* chunk, float volume, bool loop) {
    if (!chunk) return 0;
    std::lock_guard lock(mutex_);
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(tickets_.size()) < kMaxChannels) {
        // Doubles the channels, 32 to 64 and so on up to 512, then tries once more.
        int more = std::min(kMaxChannels, static_cast<int>(tickets_.size()) * 2);
        tickets_.resize(Mix_AllocateChannels(more), 0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(tickets_.size())) return 0;
    // A channel keeps its volume from one sound to the next, so each play sets it.
    Mix_Volume(channel, MixVolume(volume));
    tickets_[channel] = ++lastTicket_;
    return lastTicket_;
}

void MixerDevice::SetVolume(std::uint64_t ticket, float volume) {
    std::lock_guard lock(mutex_);
    int channel = ChannelOf(ticket);
    // A finished channel keeps its ticket until it is reused or halted, so the ticket alone does
    // not prove that it still sounds.
    if (channel >= 0 && Mix_Playing(channel)) Mix_Volume(channel, MixVolume(volume));
}

void MixerDevice::Halt(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    int channel = ChannelOf(ticket);
    if (channel < 0) return;
    if (Mix_Playing(channel)) Mix_HaltChannel(channel);
    tickets_[channel] = 0;
}

bool MixerDevice::IsPlaying(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    int channel = ChannelOf(ticket);
    return channel >= 0 && Mix_Playing(channel);
}

int MixerDevice::channelCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(tickets_.size());
}

}  // namespace ta
