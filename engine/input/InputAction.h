#pragma once
#include <string>
#include <vector>

#include "engine/input/ControlPath.h"
#include "engine/input/Event.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputTypes.h"

namespace ta {

class InputActionMap;

enum class CompositePart { Up, Down, Left, Right };

// What an action reads: the devices present and the asset's restrictions of bindings and devices.
struct InputSource {
    const std::vector<InputDevice*>& devices;
    const InputBinding* bindingMask = nullptr;  // null: every binding is live
    const std::vector<int>* deviceIds = nullptr;  // null: every device counts
};

// One action of a map. Phases, reported through `started`, `performed` and `canceled`:
//  value:  started and performed when its control leaves rest, performed on every later change,
//          canceled with a zero value when it returns to rest;
//  button: started and performed when pressed, nothing while held, canceled when released.
// With several bindings the most actuated control drives the action (on a tie the one driving it
// already keeps it). With the initial state check an enabled action reports a control that is already
// actuated; without it, it waits for the next change (a held button for its next press).
class InputAction {
public:
    class CallbackContext {
    public:
        CallbackContext(InputAction& action, InputActionPhase phase, Vector2 value)
            : action_(&action), phase_(phase), value_(value), vector_(action.givesVector()) {}
        InputAction& action() const { return *action_; }
        InputActionPhase phase() const { return phase_; }
        bool started() const { return phase_ == InputActionPhase::Started; }
        bool performed() const { return phase_ == InputActionPhase::Performed; }
        bool canceled() const { return phase_ == InputActionPhase::Canceled; }
        // float or Vector2, as the action gives; the other throws std::logic_error.
        template <class T>
        T ReadValue() const;
        bool ReadValueAsButton() const { return value_.magnitude() >= ButtonPressPoint; }

    private:
        InputAction* action_;
        InputActionPhase phase_;
        Vector2 value_;  // a float value in x
        bool vector_;
    };

    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    // "Vector2" for two-dimensional values; empty for any control (the value is then a float).
    const std::string& expectedControlType() const { return expectedControlType_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    bool givesVector() const { return expectedControlType_ == "Vector2"; }

    InputActionMap& actionMap() const { return *map_; }
    bool enabled() const { return phase_ != InputActionPhase::Disabled; }
    InputActionPhase phase() const { return phase_; }
    // This action's bindings, in stored order.
    std::vector<const InputBinding*> bindings() const;
    // The value of the latest callback (zero at rest); float or Vector2 as with the context.
    template <class T>
    T ReadValue() const;

    Event<const CallbackContext&> started;
    Event<const CallbackContext&> performed;
    Event<const CallbackContext&> canceled;

private:
    friend class InputActionMap;
    friend class ActionAssetReader;

    struct ResolvedPart {
        int binding;
        CompositePart part;
        ControlRef control;
    };
    struct Resolved {
        int binding;  // index into the map's bindings
        bool composite = false;
        ControlRef control;  // of a plain binding
        std::vector<ResolvedPart> parts;
    };
    struct Driver {
        int binding = -1;
        int device = -1;
        bool operator==(const Driver&) const = default;
    };
    struct Sample {
        Vector2 value;
        float magnitude = 0;
        Driver driver;
    };

    explicit InputAction(InputActionMap& map) : map_(&map) {}
    Sample Read(const InputSource& source) const;
    float ReadPart(const InputSource& source, const ResolvedPart& part) const;
    void Offer(Sample& best, const Sample& candidate) const;
    bool Live(const InputSource& source, int binding) const;
    bool Counts(const InputSource& source, const InputDevice& device, DeviceLayout layout) const;

    void OnEnabled();
    void CheckInitialState(const InputSource& source);
    void Update(const InputSource& source);
    void OnDisabled();
    // False once a callback has disabled the action.
    bool Report(InputActionPhase phase);
    bool inProgress() const { return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed; }

    InputActionMap* map_;
    std::string name_, id_, expectedControlType_;
    InputActionType type_ = InputActionType::Value;
    bool initialStateCheck_ = false;
    std::vector<Resolved> resolved_;

    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vector2 value_;
    Driver driver_;
    bool awaitingFirstInput_ = false;  // enabled, not yet looked at in an input step
    bool heldAtEnable_ = false;         // actuated when enabled without the initial state check
    Vector2 valueAtEnable_;
};

template <>
float InputAction::CallbackContext::ReadValue<float>() const;
template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const;
template <>
float InputAction::ReadValue<float>() const;
template <>
Vector2 InputAction::ReadValue<Vector2>() const;

}  // namespace ta
