#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"

namespace ta {

class App;
class InputActionMap;
class SdlInput;

// The App's devices and the input-action step of its frame. In the input phase, after the platform
// events have been pumped, it reports the initial state of maps enabled since the last step, then
// applies the device changes in the order they were made, updating the enabled actions after each;
// every action callback runs here, on the main thread.
class InputSystem : public Subsystem {
public:
    explicit InputSystem(App& app);
    ~InputSystem() override;

    App& app() const { return app_; }

    // Fed by SDL's key and mouse events; they exist whether or not anything is plugged in.
    Keyboard& keyboard() const { return *keyboard_; }
    Mouse& mouse() const { return *mouse_; }
    const std::vector<InputDevice*>& deviceList() const { return deviceList_; }
    InputDevice* FindDevice(int deviceId) const;

    Keyboard& AddVirtualKeyboard(std::string name = "VirtualKeyboard");
    Gamepad& AddVirtualGamepad(std::string name = "VirtualGamepad");
    Mouse& AddVirtualMouse(std::string name = "VirtualMouse");
    // At the next input step, after the device's earlier changes; its actions then see it at rest.
    void RemoveDevice(InputDevice& device);

    void OnInput(App& app) override;
    void OnShutdown(App& app) override;

private:
    friend class InputDevice;
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class SdlInput;

    template <class D>
    D& AddDevice(std::string name, bool isVirtual);
    void Queue(std::function<void()> change) { changes_.push_back(std::move(change)); }
    void Track(InputActionMap& map) { maps_.push_back(&map); }
    void Forget(InputActionMap& map);
    void RequestUpdate() { updateRequested_ = true; }
    void UpdateActions();
    void DetachMaps();

    App& app_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    std::vector<InputDevice*> deviceList_;
    Keyboard* keyboard_ = nullptr;
    Mouse* mouse_ = nullptr;
    int nextDeviceId_ = 1;
    std::deque<std::function<void()>> changes_;
    std::vector<InputActionMap*> maps_;  // every map bound to this App; null once forgotten
    bool updateRequested_ = false;
    std::unique_ptr<SdlInput> sdl_;
    int eventConnection_ = 0;
    bool shutDown_ = false;
};

}  // namespace ta
