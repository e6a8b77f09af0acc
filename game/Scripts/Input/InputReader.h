#pragma once
#include <memory>

#include "engine/input/Event.h"
#include "game/Scripts/Input/Controls.h"
#include "game/Scripts/Input/IPlayerActions.h"

namespace ta {
class App;
}

// The one shared input reader of an App (app.Get<InputReader>(), the asset every tank template refers
// to): it owns the map "Player" and turns its callbacks into four plain events. It never reads a device
// itself. Made and enabled when first asked for, like an asset the engine loads.
class InputReader final : public IPlayerActions {
public:
    explicit InputReader(ta::App& app);
    ~InputReader() override;
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Raised in every phase: true in performed, false in started and canceled.
    ta::Event<bool> OnFire1Action;
    ta::Event<bool> OnFKeyAction;
    // Raised in every phase with the action's vector ((0, 0) when canceled).
    ta::Event<ta::Vector2> OnMoveAction;
    ta::Event<ta::Vector2> OnTurretRotateAction;

    // Empty until the first enable, then kept.
    Controls* controls() const { return controls_.get(); }

    // The engine's load and unload hooks of the asset. Subscribers stay through both.
    void OnEnable();
    void OnDisable();

    void OnMove(const ta::InputAction::CallbackContext& context) override;
    void OnTurretRotate(const ta::InputAction::CallbackContext& context) override;
    void OnFire1(const ta::InputAction::CallbackContext& context) override;
    void OnFKey(const ta::InputAction::CallbackContext& context) override;

private:
    ta::App& app_;
    std::unique_ptr<Controls> controls_;
};
