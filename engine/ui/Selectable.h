#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ta {

class Graphic;

// One pointer (the mouse, or a finger) as the UI sees it, in screen pixels.
struct PointerEvent {
    long long pointerId = -1;  // -1 the mouse, else the SDL finger id
    Vector2 position;
};

// The look of a selectable in each state, multiplied into its target graphic's colour.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// The base of the elements that take the pointer: button, input field, slider. A locked (not
// interactable) selectable still covers what is under it, but does nothing with a press.
class Selectable : public Component {
public:
    Selectable() { wantsUpdate = false; }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, and its object active with the component enabled.
    bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

    ColorBlock colors;
    // The graphic that shows the state; the first graphic on the same object when none is set.
    Ref<Graphic> targetGraphic;

    SelectionState state() const;
    // Puts the state's colour on the target graphic; the UI calls it before drawing.
    void ApplyTint();

    void Awake() override;

    // Pointer hooks, called by the UI while the selectable is interactable.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // A press and release on this element.
    virtual void OnPointerClick(const PointerEvent&) {}

protected:
    virtual void OnInteractableChanged() {}

private:
    friend class UiSystem;
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;  // held, with the pointer over it
};

}  // namespace ta
