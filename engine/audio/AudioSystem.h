#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Subsystem.h"

namespace ta {

class App;
class AudioSource;

// The App's sound. It starts silent: sources play on game time and nothing is heard, which is what
// tests and servers want. The game's main loop calls OpenDevice to be heard; the timing stays the same.
class AudioSystem : public Subsystem {
public:
    explicit AudioSystem(App& app);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Plays through SDL2_mixer from now on; sounds already playing go on silently. False, with the
    // reason logged, when no device (not even SDL's dummy one) opens: the App then stays silent.
    bool OpenDevice();
    // Back to silence; sounds already playing go on silently.
    void CloseDevice();
    AudioBackendKind backendKind() const { return backend_->kind(); }
    AudioBackend& backend() { return *backend_; }

    // Read once per path (relative paths from the assets folder) and shared. Null when the file is not
    // a readable WAV; the failure is logged the first time.
    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& path);

    // Ends, every frame, the sounds whose clip length of game time is over.
    void OnRender(App& app) override;
    void OnShutdown(App& app) override;

private:
    friend class AudioSource;
    void Track(AudioSource& source);
    void Untrack(AudioSource& source);
    void SwitchTo(std::unique_ptr<AudioBackend> next);

    App& app_;
    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;  // a null entry remembers a failure
    std::vector<AudioSource*> sounding_;  // sources with at least one voice
};

}  // namespace ta
