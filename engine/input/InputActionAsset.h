#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlScheme.h"

namespace ta {

// A fault in an action asset's text: the message names the source, the line and what is wrong.
class InputAssetError : public std::runtime_error {
public:
    InputAssetError(const std::string& source, int line, const std::string& what)
        : std::runtime_error(source + ": line " + std::to_string(line) + ": " + what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Action maps and control schemes read from a JSON text (engine/input/ActionAssetFormat.md describes the format).
class InputActionAsset {
public:
    // Throws InputAssetError; `source` names the text in the message (a file or asset name).
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, std::string source = "input actions");
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    std::vector<InputActionMap*> actionMaps() const;
    const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
    int FindControlSchemeIndex(std::string_view name) const;

    // Lookups throw std::invalid_argument, naming what is missing, when asked to.
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", an action's name (the first map that has it wins) or its id.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // The index, among its action's bindings, of the first binding the mask matches; -1 and a null
    // action when none does.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;
    bool Contains(const InputAction* action) const;
    // Every binding of every map, in stored order.
    std::vector<InputBinding> bindings() const;

    // Restrictions of what the actions read: only bindings the mask matches, only the listed devices
    // (by id). Empty: everything is live.
    const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
    void SetBindingMask(std::optional<InputBinding> mask);
    const std::optional<std::vector<int>>& devices() const { return devices_; }
    void SetDevices(std::optional<std::vector<int>> deviceIds);

    void Enable();
    void Disable();

    // Every action of every map.
    std::vector<InputAction*>::const_iterator begin() const { return allActions_.begin(); }
    std::vector<InputAction*>::const_iterator end() const { return allActions_.end(); }

private:
    friend class ActionAssetReader;
    InputActionAsset() = default;
    void RestrictionsChanged();

    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> schemes_;
    std::vector<InputAction*> allActions_;
    std::optional<InputBinding> bindingMask_;
    std::optional<std::vector<int>> devices_;
};

}  // namespace ta
