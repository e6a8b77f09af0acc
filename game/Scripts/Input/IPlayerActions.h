#pragma once
#include "engine/input/InputAction.h"

// Receives every phase of the four actions of the map "Player".
class IPlayerActions {
public:
    virtual ~IPlayerActions() = default;
    virtual void OnMove(const ta::InputAction::CallbackContext& context) = 0;
    virtual void OnTurretRotate(const ta::InputAction::CallbackContext& context) = 0;
    virtual void OnFire1(const ta::InputAction::CallbackContext& context) = 0;
    virtual void OnFKey(const ta::InputAction::CallbackContext& context) = 0;
};
