#pragma once
#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"

namespace ta {

class App;
class Canvas;
class GameObject;
class InputField;
class PlatformEvents;

// The App's UI: its canvases, the pointer and keyboard focus, and the drawing.
//
// In the frame:
//  - input phase: the platform events (mouse, touch, text input, keys) are routed as they are pumped,
//    so click listeners and field edits run there, before the frame's updates; the draw list is cleared;
//  - network-send phase: the UI is laid out and recorded into the draw list, after the frame's updates
//    and deferred work (destroys, scene loads), so the renderer, wherever it sits among the subsystems,
//    finds the frame's finished UI in the render phase.
//
// A press goes to the topmost raycast target under the pointer, and from there to the nearest
// selectable at or above it; a locked selectable or a shown panel takes the press and does nothing, so
// nothing reaches what lies under them. A click is a press and release on the same selectable.
class UiSystem final : public Subsystem {
public:
    explicit UiSystem(App& app);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Pointer input in screen pixels; the SDL events come here, and tools and tests may call these too.
    // The mouse is pointer -1, a finger its SDL finger id.
    void PointerDown(long long pointerId, Vector2 position);
    void PointerMove(long long pointerId, Vector2 position);
    void PointerUp(long long pointerId, Vector2 position);
    void HandleEvent(const SDL_Event& e);

    struct Hit {
        GameObject* object = nullptr;      // the topmost raycast target
        Selectable* selectable = nullptr;  // what a press there would reach, locked or not
    };
    Hit RaycastAt(Vector2 screenPoint);
    // Where the object is on screen as laid out now; none when no canvas shows it.
    std::optional<ScreenRect> ScreenRectOf(const GameObject& object);
    // The last selectable that took a click, and how many clicks there have been.
    Selectable* lastClicked() const { return lastClicked_.get(); }
    unsigned long long clickCount() const { return clickCount_; }

    InputField* focusedField() const { return focused_.get(); }
    // Moves the keyboard focus (ending the edit of the field that had it); null: no field.
    void Focus(InputField* field);

    // The screen the UI is laid out on, in the pixels pointer events use: the renderer's drawing area
    // while it draws, else this fallback (1280 x 720 unless set), for Apps that draw nothing.
    Vector2 screenSize() const;
    void SetFallbackScreenSize(int width, int height) { fallback_ = {static_cast<float>(width), static_cast<float>(height)}; }

    // Lays out every shown canvas now; the result lasts until the next layout.
    const UiLayout& Layout();
    // Lays out and appends the UI's draw commands, in draw order.
    void Record(DrawList& out);

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void OnInput(App& app) override;
    void OnNetworkSend(App& app) override;

private:
    struct Pointer {
        Ref<Selectable> pressed;
        Vector2 position;
    };
    Selectable* HandlerAt(Vector2 p);
    void SetHovered(Selectable* s);
    template <class F>
    void Guarded(F&& f);

    App& app_;
    PlatformEvents& events_;
    int eventsConnection_ = 0;
    std::vector<Canvas*> canvases_;
    UiLayout layout_;
    std::map<long long, Pointer> pointers_;
    Ref<Selectable> hovered_;
    Ref<InputField> focused_;
    Ref<Selectable> lastClicked_;
    unsigned long long clickCount_ = 0;
    Vector2 fallback_{1280, 720};
};

}  // namespace ta
