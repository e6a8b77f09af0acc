#include "engine/input/InputSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/SdlInput.h"
#include "engine/render/PlatformEvents.h"

namespace ta {

void InputDevice::Change(std::function<void()> apply) {
    // A change made after RemoveDevice, before the step that removes the device, is dropped with it.
    system_.Queue([&system = system_, id = id_, apply = std::move(apply)] {
        if (system.FindDevice(id)) apply();
    });
}

InputSystem::InputSystem(App& app) : app_(app) {
    keyboard_ = &AddDevice<Keyboard>("Keyboard", false);
    mouse_ = &AddDevice<Mouse>("Mouse", false);
    sdl_ = std::make_unique<SdlInput>(*this);
    sdl_->OpenPresent();
    // Made here, so that the pump is earlier in the input phase than this step.
    auto& platform = app.Get<PlatformEvents>();
    eventConnection_ = platform.events.Connect([this](const SDL_Event& e) { sdl_->Handle(e); });
}

InputSystem::~InputSystem() {
    DetachMaps();
    if (!shutDown_) sdl_->CloseAll();
}

template <class D>
D& InputSystem::AddDevice(std::string name, bool isVirtual) {
    auto* device = new D(*this, D::Layout, std::move(name), nextDeviceId_++, isVirtual);
    devices_.emplace_back(device);
    deviceList_.push_back(device);
    return *device;
}

Keyboard& InputSystem::AddVirtualKeyboard(std::string name) { return AddDevice<Keyboard>(std::move(name), true); }
Gamepad& InputSystem::AddVirtualGamepad(std::string name) { return AddDevice<Gamepad>(std::move(name), true); }
Mouse& InputSystem::AddVirtualMouse(std::string name) { return AddDevice<Mouse>(std::move(name), true); }

InputDevice* InputSystem::FindDevice(int deviceId) const {
    for (InputDevice* d : deviceList_)
        if (d->deviceId() == deviceId) return d;
    return nullptr;
}

void InputSystem::RemoveDevice(InputDevice& device) {
    if (&device == keyboard_ || &device == mouse_) throw std::logic_error("the platform's keyboard and mouse stay");
    Queue([this, id = device.deviceId()] {
        std::erase_if(deviceList_, [id](InputDevice* d) { return d->deviceId() == id; });
        std::erase_if(devices_, [id](const std::unique_ptr<InputDevice>& d) { return d->deviceId() == id; });
    });
}

void InputSystem::Forget(InputActionMap& map) { std::replace(maps_.begin(), maps_.end(), &map, static_cast<InputActionMap*>(nullptr)); }

void InputSystem::UpdateActions() {
    // By index and re-reading the slot: a callback may enable, disable or destroy maps.
    for (size_t i = 0; i < maps_.size(); ++i)
        if (maps_[i] && maps_[i]->enabled()) maps_[i]->Update();
}

void InputSystem::OnInput(App&) {
    for (size_t i = 0; i < maps_.size(); ++i)
        if (maps_[i] && maps_[i]->enabled()) maps_[i]->CheckInitialStates();
    // Changes that callbacks make now wait for the next step, so a handler feeding a device cannot loop.
    for (size_t pending = changes_.size(); pending > 0 && !changes_.empty(); --pending) {
        auto change = std::move(changes_.front());
        changes_.pop_front();
        change();
        UpdateActions();
    }
    if (updateRequested_) {
        updateRequested_ = false;
        UpdateActions();
    }
    std::erase(maps_, nullptr);
}

void InputSystem::DetachMaps() {
    for (InputActionMap* m : maps_)
        if (m) m->Detach();
    maps_.clear();
}

void InputSystem::OnShutdown(App& app) {
    shutDown_ = true;
    DetachMaps();
    if (auto* platform = app.TryGet<PlatformEvents>()) platform->events.Disconnect(eventConnection_);
    sdl_->CloseAll();
}

}  // namespace ta
