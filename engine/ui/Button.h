#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace ta {

// Runs its click listeners when pressed and released on it while interactable.
class Button final : public Selectable {
public:
    UiEvent<> onClick;
    void OnPointerClick(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace ta
