/*
 * Translates SDL events into state changes on the input system's keyboard, mouse and gamepads.
 * Handle dispatches the events; those of a controller find their pad through controllers_, keyed
 * by SDL's instance id. Open adds an entry and Close takes it out, so axis and button events for
 * an id without an entry are dropped. An entry's handle is closed here, while its pad points to a
 * device that the input system created.
 */
#include "engine/input/SdlInput.h"

#include <string>

#include "engine/core/App.h"
#include "engine/input/InputSystem.h"

namespace ta {

namespace {

// Sint16 runs from -32768 to 32767, so the lowest raw value divides to slightly below -1 and the
// clamp brings it back.
float AxisValue(Sint16 raw) { return Mathf::Clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// SDL's y axes grow downwards; ours grow upwards.
Vector2 Stick(const Sint16* axes, SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
    return {AxisValue(axes[x]), -AxisValue(axes[y])};
}

}  // namespace

SdlInput::~SdlInput() { CloseAll(); }

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Repeats are skipped, so holding a key down counts as one press.
            if (!e.key.repeat) system_.keyboard().Press(e.key.keysym.scancode, e.key.keysym.sym);
            break;
        case SDL_KEYUP:
            system_.keyboard().Release(e.key.keysym.scancode);
            break;
        case SDL_MOUSEMOTION:
            system_.mouse().SetPosition({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) system_.mouse().SetLeftButton(down);
            if (e.button.button == SDL_BUTTON_RIGHT) system_.mouse().SetRightButton(down);
            break;
        }
        // In an added event, which is a device index; in a removed one it is an instance id, hence
        // the different parameters of Open and Close.
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION: Axis(e.caxis); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: Button(e.cbutton); break;
        default: break;
    }
}

void SdlInput::OpenPresent() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) Open(i);
}

void SdlInput::Open(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        system_.app().log.Warning("Input: cannot open game controller " + std::to_string(deviceIndex) + ": " + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    // The id is already here when a controller was opened by OpenPresent and its queued added
    // event arrives afterwards. Without this check one controller would get two pads.
    if (controllers_.contains(id)) {
        SDL_GameControllerClose(handle);  // SDL counts opens; this one was only a look-up
        return;
    }
    const char* name = SDL_GameControllerName(handle);
    Controller c{.handle = handle};
    c.pad = &system_.AddDevice<Gamepad>(name ? name : "Gamepad", false);
    // A stick already off centre when the controller appears sends no motion until it moves.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        c.axes[a] = SDL_GameControllerGetAxis(handle, static_cast<SDL_GameControllerAxis>(a));
    c.pad->SetLeftStick(Stick(c.axes, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
    c.pad->SetRightStick(Stick(c.axes, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
    c.pad->SetButtonEast(SDL_GameControllerGetButton(handle, SDL_CONTROLLER_BUTTON_B) != 0);
    system_.app().log.Info("Input: gamepad \"" + c.pad->name() + "\" connected");
    controllers_.emplace(id, c);
}

void SdlInput::Close(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    system_.app().log.Info("Input: gamepad \"" + it->second.pad->name() + "\" disconnected");
    // The log line needs the pad's name, so it comes before the removal; the entry is erased last
    // because both the pad and the handle are reached through it.
    system_.RemoveDevice(*it->second.pad);
    SDL_GameControllerClose(it->second.handle);
    controllers_.erase(it);
}

void SdlInput::Axis(const SDL_ControllerAxisEvent& e) {
    auto it = controllers_.find(e.which);
    if (it == controllers_.end() || e.axis >= SDL_CONTROLLER_AXIS_MAX) return;
    Controller& c = it->second;
    // An event carries one axis, so the stick's other half comes from the stored values: with x at
    // 32767, a y event of -32767 gives (1, 1).
    c.axes[e.axis] = e.value;
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
            c.pad->SetLeftStick(Stick(c.axes, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
        case SDL_CONTROLLER_AXIS_RIGHTY:
            c.pad->SetRightStick(Stick(c.axes, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
            break;
        default: break;
    }
}

void SdlInput::Button(const SDL_ControllerButtonEvent& e) {
    auto it = controllers_.find(e.which);
    if (it == controllers_.end()) return;
    // SDL names buttons by the Xbox layout, where B is the east face button.
    if (e.button == SDL_CONTROLLER_BUTTON_B) it->second.pad->SetButtonEast(e.state == SDL_PRESSED);
}

// Clearing the map makes a second call, such as the destructor's, close nothing. The pads are not
// removed from the input system here.
void SdlInput::CloseAll() {
    // After SDL_Quit the handles are gone already.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (auto& [id, c] : controllers_) SDL_GameControllerClose(c.handle);
    controllers_.clear();
}

}  // namespace ta
