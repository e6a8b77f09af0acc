#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"

namespace ta {

class App;
class InputActionAsset;
class InputSystem;

// A named set of actions and their bindings, enabled and disabled as one. An enabled map reads the
// devices of the App that was current when it was first enabled.
class InputActionMap {
public:
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }
    std::vector<InputAction*> actions() const;
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // By name or id; throws std::invalid_argument naming the action when asked to.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    // Callbacks of the initial state check and of device changes come in the next input steps; disabling
    // cancels, at once, every action that is in progress. Destroying the asset from one of its own
    // callbacks is allowed: the rest of that step skips it.
    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }

private:
    friend class InputActionAsset;
    friend class InputAction;
    friend class InputSystem;
    friend class ActionAssetReader;

    explicit InputActionMap(InputActionAsset& asset) : asset_(&asset) {}
    InputSource Source() const;
    void CheckInitialStates();
    void Update();
    void Detach();
    App* app() const;

    InputActionAsset* asset_;
    std::string name_, id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    bool enabled_ = false;
    InputSystem* system_ = nullptr;
    bool systemGone_ = false;  // its App has shut down
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ta
