/*
 * Answers lookups in an asset's maps and passes enabling, disabling and restrictions on to them.
 * The asset owns its maps and the maps own their actions, so pointers handed out here must not
 * outlive the asset. A new mask or device list is stored first, and then an update is requested
 * from each map's input system; the maps read the stored values when that update runs.
 */
#include "engine/input/InputActionAsset.h"

#include <algorithm>

#include "engine/input/InputSystem.h"

namespace ta {

InputActionAsset::~InputActionAsset() = default;

std::vector<InputActionMap*> InputActionAsset::actionMaps() const {
    std::vector<InputActionMap*> out;
    for (const auto& m : maps_) out.push_back(m.get());
    return out;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < schemes_.size(); ++i)
        if (schemes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Stored order decides between duplicates. The check for an empty id keeps an empty argument from
// matching a map that simply has no id.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const auto& m : maps_)
        if (m->name() == nameOrId || (!m->id().empty() && m->id() == nameOrId)) return m.get();
    if (throwIfNotFound)
        throw std::invalid_argument("no action map \"" + std::string(nameOrId) + "\" in asset \"" + name_ + "\"");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // The first slash splits the text: "Play/Jump" looks for "Jump" in map "Play" alone, with no
    // fallback to the other maps.
    if (auto slash = nameOrId.find('/'); slash != std::string_view::npos) {
        if (auto* map = FindActionMap(nameOrId.substr(0, slash)))
            if (auto* action = map->FindAction(nameOrId.substr(slash + 1))) return action;
    } else {
        for (const auto& m : maps_)
            if (auto* action = m->FindAction(nameOrId)) return action;
    }
    if (throwIfNotFound)
        throw std::invalid_argument("no action \"" + std::string(nameOrId) + "\" in asset \"" + name_ + "\"");
    return nullptr;
}

int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    for (InputAction* a : allActions_) {
        auto list = a->bindings();
        for (size_t i = 0; i < list.size(); ++i) {
            if (!mask.Matches(*list[i])) continue;
            action = a;
            return static_cast<int>(i);
        }
    }
    action = nullptr;
    return -1;
}

// Compares addresses without dereferencing, so null or another asset's action just gives false.
bool InputActionAsset::Contains(const InputAction* action) const {
    return action && std::find(allActions_.begin(), allActions_.end(), action) != allActions_.end();
}

std::vector<InputBinding> InputActionAsset::bindings() const {
    std::vector<InputBinding> out;
    for (const auto& m : maps_) out.insert(out.end(), m->bindings().begin(), m->bindings().end());
    return out;
}

void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
    bindingMask_ = std::move(mask);
    RestrictionsChanged();
}

void InputActionAsset::SetDevices(std::optional<std::vector<int>> deviceIds) {
    devices_ = std::move(deviceIds);
    RestrictionsChanged();
}

// A map has no system before its first Enable or after its App shuts down, and then there is
// nothing to notify.
void InputActionAsset::RestrictionsChanged() {
    // The actions see the new set at the next input step, as they would a device change.
    for (const auto& m : maps_)
        if (m->system_) m->system_->RequestUpdate();
}

void InputActionAsset::Enable() {
    for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    // A cancel handler may destroy this asset.
    for (size_t i = 0; i < maps_.size(); ++i) {
        // This copy of the flag outlives the map, so it can still be read after a handler has
        // destroyed the asset; maps_ must not be touched once it is false.
        std::shared_ptr<const bool> alive = maps_[i]->alive_;
        maps_[i]->Disable();
        if (!*alive) return;
    }
}

}  // namespace ta
