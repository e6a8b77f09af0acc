/*
 * Takes one hold on an SDL subsystem under a process-wide lock, and releases it only if it was
 * taken.
 */
#include "engine/render/SdlSubsystem.h"

#include <mutex>

namespace ta {

namespace {
std::mutex& InitMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

SdlSubsystem::SdlSubsystem(Uint32 flags) : flags_(flags) {
    std::lock_guard lock(InitMutex());
    ok_ = SDL_InitSubSystem(flags_) == 0;
    // Copied at once, as a later SDL error would replace the text.
    if (!ok_) error_ = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
    if (!ok_) return;
    std::lock_guard lock(InitMutex());
    SDL_QuitSubSystem(flags_);
}

}  // namespace ta
