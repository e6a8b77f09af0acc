/*
 * Works out a selectable's state from its lock and the two pointer flags that UiSystem sets, and
 * passes the matching colour to the target graphic.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace ta {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    OnInteractableChanged();
}

SelectionState Selectable::state() const {
    // The first match wins: a locked element still held under the pointer shows Disabled, and a
    // held one Pressed although it is hovered too.
    if (!interactable_) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (state()) {
        case SelectionState::Normal: g->SetTint(colors.normalColor); break;
        case SelectionState::Highlighted: g->SetTint(colors.highlightedColor); break;
        case SelectionState::Pressed: g->SetTint(colors.pressedColor); break;
        case SelectionState::Disabled: g->SetTint(colors.disabledColor); break;
    }
}

}  // namespace ta
