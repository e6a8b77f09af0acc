#pragma once
#include <SDL.h>

#include <string>

namespace ta {

// Keeps one of SDL's process-wide subsystems (video, audio) initialised for as long as it lives.
// SDL counts the holders of each subsystem itself; the lock makes the counting safe for Apps that
// start on different threads.
class SdlSubsystem {
public:
    explicit SdlSubsystem(Uint32 flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    bool ok() const { return ok_; }
    // SDL's reason when it could not initialise.
    const std::string& error() const { return error_; }

private:
    Uint32 flags_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace ta
