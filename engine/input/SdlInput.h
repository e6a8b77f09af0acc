#pragma once
#include <SDL.h>

#include <map>

namespace ta {

class Gamepad;
class InputSystem;

// Feeds the platform keyboard, mouse and game controllers from SDL's events. Controllers are opened
// when SDL reports them, and those already connected when the input system starts.
class SdlInput {
public:
    explicit SdlInput(InputSystem& system) : system_(system) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Handle(const SDL_Event& e);
    // Controllers whose "added" events were pumped before this existed.
    void OpenPresent();
    void CloseAll();

private:
    struct Controller {
        SDL_GameController* handle = nullptr;
        Gamepad* pad = nullptr;
        Sint16 axes[SDL_CONTROLLER_AXIS_MAX] = {};
    };
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);
    void Axis(const SDL_ControllerAxisEvent& e);
    void Button(const SDL_ControllerButtonEvent& e);

    InputSystem& system_;
    std::map<SDL_JoystickID, Controller> controllers_;
};

}  // namespace ta
