/*
 * Drives an action through its phases from the state of the devices. Enabling only arms the
 * action; CheckInitialState takes the first look, and until then Update does nothing. Each later
 * Update asks Read for the strongest live control, compares it with the stored phase and value,
 * and reports the difference through Report. Handlers run inside Report and may disable the action
 * or destroy it, so code after a report must heed its result or the map's alive flag before
 * touching members.
 */
#include "engine/input/InputAction.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/input/InputActionMap.h"

namespace ta {

namespace {

void RequireKind(const InputAction& action, bool givesVector, bool wantVector) {
    if (givesVector == wantVector) return;
    throw std::logic_error("cannot read action \"" + action.name() + "\" as " + (wantVector ? "Vector2" : "float") +
                           ": it gives " + (givesVector ? "Vector2" : "float") + " values");
}

}  // namespace

template <>
float InputAction::CallbackContext::ReadValue<float>() const {
    RequireKind(*action_, vector_, false);
    return value_.x;
}

template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const {
    RequireKind(*action_, vector_, true);
    return value_;
}

template <>
float InputAction::ReadValue<float>() const {
    RequireKind(*this, givesVector(), false);
    return value_.x;
}

template <>
Vector2 InputAction::ReadValue<Vector2>() const {
    RequireKind(*this, givesVector(), true);
    return value_;
}

std::vector<const InputBinding*> InputAction::bindings() const {
    std::vector<const InputBinding*> out;
    for (const auto& b : map_->bindings())
        if (b.action == name_) out.push_back(&b);
    return out;
}

// ---- reading the controls ----------------------------------------------------------------------------

bool InputAction::Live(const InputSource& source, int binding) const {
    return !source.bindingMask || source.bindingMask->Matches(map_->bindings()[binding]);
}

bool InputAction::Counts(const InputSource& source, const InputDevice& device, DeviceLayout layout) const {
    if (device.layout() != layout) return false;
    if (!source.deviceIds) return true;
    return std::find(source.deviceIds->begin(), source.deviceIds->end(), device.deviceId()) != source.deviceIds->end();
}

// Candidates arrive in binding order and the earlier one wins a tie, unless the later one is the
// current driver. With two keys at 1 and the second driving, the first is taken as stronger, then
// the second replaces it.
void InputAction::Offer(Sample& best, const Sample& candidate) const {
    bool stronger = candidate.magnitude > best.magnitude;
    bool keepsItsHold = candidate.magnitude == best.magnitude && candidate.driver == driver_ && !(best.driver == driver_);
    if (stronger || keepsItsHold) best = candidate;
}

float InputAction::ReadPart(const InputSource& source, const ResolvedPart& part) const {
    float strongest = 0;
    for (InputDevice* d : source.devices)
        if (Counts(source, *d, part.control.layout)) strongest = std::max(strongest, d->Read(part.control).magnitude);
    return strongest;
}

InputAction::Sample InputAction::Read(const InputSource& source) const {
    Sample best{.magnitude = -1};
    for (const auto& r : resolved_) {
        if (r.composite) {
            // Digital, normalised: each part is pressed or not, and a diagonal is as long as a straight
            // line, so opposite parts cancel and the length of the result is 0 or 1.
            float up = 0, down = 0, left = 0, right = 0;
            bool anyLive = false;
            for (const auto& p : r.parts) {
                // The mask works on single parts: a masked part leaves its direction at 0 while
                // the others still count.
                if (!Live(source, p.binding)) continue;
                anyLive = true;
                float pressed = ReadPart(source, p) >= ButtonPressPoint ? 1.0f : 0.0f;
                float& slot = p.part == CompositePart::Up ? up : p.part == CompositePart::Down ? down
                            : p.part == CompositePart::Left ? left : right;
                slot = std::max(slot, pressed);
            }
            if (!anyLive) continue;
            Vector2 v{right - left, up - down};
            if (v != Vector2::zero()) v = v.normalized();
            // The device is -1 because the parts may be pressed on different devices.
            Offer(best, Sample{v, v.magnitude(), Driver{r.binding, -1}});
            continue;
        }
        if (!Live(source, r.binding)) continue;
        for (InputDevice* d : source.devices) {
            if (!Counts(source, *d, r.control.layout)) continue;
            ControlReading reading = d->Read(r.control);
            // A float action stores the magnitude in x, which is where ReadValue<float> looks. A
            // stick bound to it thus gives its deflection, without a direction.
            Vector2 value = givesVector() ? reading.value : Vector2{reading.magnitude, 0};
            Offer(best, Sample{value, reading.magnitude, Driver{r.binding, d->deviceId()}});
        }
    }
    // The start value of -1 lets even a resting control be offered, but rest is returned with no
    // driver. The same result covers the case that no control was live.
    if (best.magnitude <= 0) return Sample{};
    return best;
}

// ---- phases ------------------------------------------------------------------------------------------

bool InputAction::Report(InputActionPhase phase) {
    phase_ = phase;
    CallbackContext context(*this, phase, value_);
    auto& event = phase == InputActionPhase::Started ? started : phase == InputActionPhase::Performed ? performed : canceled;
    // A handler may disable the map or even destroy the asset; neither may leave this call dangling.
    std::shared_ptr<const bool> mapAlive = map_->alive_;
    // Fetched before the raise, since map_ may no longer be readable afterwards.
    App* app = map_->app();
    try {
        event.Raise(context);
    } catch (...) {
        if (app) app->ReportUnhandled(std::current_exception());
    }
    // The alive flag must be tested first: if the map is gone, reading phase_ would touch freed
    // memory.
    if (!*mapAlive || phase_ == InputActionPhase::Disabled) return false;
    if (phase == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
    return true;
}

void InputAction::OnEnabled() {
    phase_ = InputActionPhase::Waiting;
    value_ = {};
    driver_ = {};
    awaitingFirstInput_ = true;
    heldAtEnable_ = false;
}

// Without the initial state check, a control already actuated is only remembered here and reported
// to nobody. A button counts as held from the press point, a value from any magnitude above 0.
void InputAction::CheckInitialState(const InputSource& source) {
    // Must be cleared before Update is called, which returns at once while it is set.
    awaitingFirstInput_ = false;
    if (initialStateCheck_) {
        Update(source);
        return;
    }
    Sample s = Read(source);
    bool held = type_ == InputActionType::Button ? s.magnitude >= ButtonPressPoint : s.magnitude > 0;
    if (!held) return;
    heldAtEnable_ = true;
    valueAtEnable_ = s.value;
}

void InputAction::Update(const InputSource& source) {
    if (!enabled() || awaitingFirstInput_) return;
    Sample s = Read(source);
    if (type_ == InputActionType::Button) {
        bool pressed = s.magnitude >= ButtonPressPoint;
        // The release of a button held since enabling is swallowed too; the next press is the
        // first one reported.
        if (heldAtEnable_) {
            heldAtEnable_ = pressed;
            return;
        }
        if (!inProgress() && pressed) {
            value_ = s.value;
            driver_ = s.driver;
            // Performed follows only if the Started handlers left the action enabled; otherwise it
            // would overwrite the Disabled phase or use a destroyed action.
            if (Report(InputActionPhase::Started)) Report(InputActionPhase::Performed);
        } else if (inProgress() && !pressed) {
            value_ = {};
            driver_ = {};
            Report(InputActionPhase::Canceled);
        } else if (pressed) {
            // A second control may take over while the button stays down; the driver changes
            // without a callback.
            driver_ = s.driver;
        }
        return;
    }
    if (heldAtEnable_) {
        // Any different value ends the wait. If that value is rest, nothing is reported, because
        // the action was not in progress.
        if (s.value == valueAtEnable_) return;
        heldAtEnable_ = false;
    }
    bool actuated = s.magnitude > 0;
    driver_ = actuated ? s.driver : Driver{};
    if (!inProgress()) {
        if (!actuated) return;
        value_ = s.value;
        if (Report(InputActionPhase::Started)) Report(InputActionPhase::Performed);
    } else if (!actuated) {
        value_ = {};
        Report(InputActionPhase::Canceled);
    } else if (s.value != value_) {
        value_ = s.value;
        Report(InputActionPhase::Performed);
    }
}

// Cancels an action in progress with a zero value before it goes quiet. Disabled is set after the
// report, because Report itself writes phase_ and leaves it at Waiting after a cancel.
void InputAction::OnDisabled() {
    // Whoever listens must not keep acting on a control that this action no longer watches.
    if (inProgress()) {
        value_ = {};
        std::shared_ptr<const bool> mapAlive = map_->alive_;
        Report(InputActionPhase::Canceled);
        if (!*mapAlive) return;  // the handler destroyed the asset, and this action with it
    }
    phase_ = InputActionPhase::Disabled;
    value_ = {};
    driver_ = {};
    awaitingFirstInput_ = false;
    heldAtEnable_ = false;
}

}  // namespace ta
