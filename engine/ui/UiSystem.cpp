/*
 * Routes SDL input to the UI and records the UI into the draw list. Pointers are hit-tested
 * against a fresh layout, and a press binds its pointer to one selectable until release, while
 * text and keys go to the focused field. UiDriver calls the same Pointer methods directly. Pointer
 * hooks and field input run through Guarded, so what they throw is reported to the App instead of
 * leaving the event handler.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/render/Fonts.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"

namespace ta {

namespace {

constexpr long long kMousePointer = -1;

}  // namespace

UiSystem::UiSystem(App& app) : app_(app), events_(app.Get<PlatformEvents>()) {
    eventsConnection_ = events_.events.Connect([this](const SDL_Event& e) { HandleEvent(e); });
}

// The event pump was made first, so it goes after us.
UiSystem::~UiSystem() { events_.events.Disconnect(eventsConnection_); }

template <class F>
void UiSystem::Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        app_.ReportUnhandled(std::current_exception());
    }
}

void UiSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

Vector2 UiSystem::screenSize() const {
    if (auto* render = app_.TryGet<RenderSystem>(); render && render->width() > 0 && render->height() > 0)
        return {static_cast<float>(render->width()), static_cast<float>(render->height())};
    return fallback_;
}

const UiLayout& UiSystem::Layout() {
    Vector2 screen = screenSize();
    // Rebuilt on each call, so a hit test sees objects moved or hidden since the last frame. The
    // result is shared: a further call replaces the nodes an earlier caller holds.
    layout_.Build(canvases_, screen.x, screen.y);
    return layout_;
}

UiSystem::Hit UiSystem::RaycastAt(Vector2 p) {
    Hit hit;
    const UiNode* node = Layout().Raycast(p);
    if (!node) return hit;
    hit.object = node->object;
    // Climbs from the hit graphic, so a press on a child image reaches its button. A disabled
    // component is passed over, but a locked one still takes the hit, or the press would go on to
    // a selectable further up.
    for (Transform* t = &node->object->transform(); t; t = t->parent()) {
        for (Selectable* s : t->gameObject().GetComponents<Selectable>()) {
            if (s->enabled()) {
                hit.selectable = s;
                return hit;
            }
        }
    }
    return hit;
}

Selectable* UiSystem::HandlerAt(Vector2 p) { return RaycastAt(p).selectable; }

std::optional<ScreenRect> UiSystem::ScreenRectOf(const GameObject& object) {
    const UiNode* node = Layout().Find(object);
    if (!node) return std::nullopt;
    return node->placement.rect;
}

void UiSystem::Focus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    // Changed before EndEdit runs, so code called from there already sees the new focus.
    focused_ = field;
    // Text input is switched between no field and some field; moving from one field to another
    // leaves it on. Without SDL video, as when a test drives the UI, SDL is not called.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (field && !old) SDL_StartTextInput();
        if (!field && old) SDL_StopTextInput();
    }
    if (old) old->EndEdit();
}

void UiSystem::SetHovered(Selectable* s) {
    if (hovered_.get() == s) return;
    if (auto* old = hovered_.get()) old->hovered_ = false;
    hovered_ = s;
    if (s) s->hovered_ = true;
}

void UiSystem::PointerDown(long long id, Vector2 p) {
    Selectable* target = HandlerAt(p);
    Pointer& pointer = pointers_[id];
    pointer.position = p;
    pointer.pressed = nullptr;
    if (id == kMousePointer) SetHovered(target);
    // A press anywhere but on the field being edited ends its editing.
    if (auto* field = focused_.get(); field && field != target) Guarded([&] { field->DeactivateInputField(); });
    if (!target || !target->IsInteractable()) return;
    pointer.pressed = target;
    target->pressed_ = true;
    Guarded([&] { target->OnPointerDown({id, p}); });
}

void UiSystem::PointerMove(long long id, Vector2 p) {
    Selectable* under = HandlerAt(p);
    if (id == kMousePointer) SetHovered(under);
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    it->second.position = p;
    Selectable* pressed = it->second.pressed.get();
    if (!pressed) return;
    // Sliding off lifts the pressed look and coming back restores it, but drags go on wherever the
    // pointer is, so a slider can be pulled past its end.
    pressed->pressed_ = under == pressed;
    if (pressed->IsInteractable()) Guarded([&] { pressed->OnDrag({id, p}); });
}

void UiSystem::PointerUp(long long id, Vector2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Ref<Selectable> pressed = it->second.pressed;
    pointers_.erase(it);
    Selectable* under = HandlerAt(p);
    if (id == kMousePointer) SetHovered(under);
    Selectable* target = pressed.get();
    if (!target) return;
    // Cleared before the lock is checked, or an element locked while held would stay pressed.
    target->pressed_ = false;
    if (!target->IsInteractable()) return;
    Guarded([&] { target->OnPointerUp({id, p}); });
    // OnPointerUp may have destroyed or locked the element, so the Ref is asked before `target` is
    // used again. A release elsewhere is no click.
    if (under != target || !pressed || !target->IsInteractable()) return;
    lastClicked_ = target;
    // ClickAt compares this count, since lastClicked_ stays the same when one element is clicked
    // twice.
    ++clickCount_;
    Guarded([&] { target->OnPointerClick({id, p}); });
}

void UiSystem::HandleEvent(const SDL_Event& e) {
    Vector2 screen = screenSize();
    // SDL gives finger positions as fractions of the window: 0.5 across 1920 is pixel 960.
    auto finger = [&](const SDL_TouchFingerEvent& f) { return Vector2{f.x * screen.x, f.y * screen.y}; };
    switch (e.type) {
        // SDL mirrors touches as mouse events and the mouse as touches; each is taken from its own source.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                PointerDown(kMousePointer, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            else
                PointerUp(kMousePointer, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            PointerMove(kMousePointer, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) PointerDown(e.tfinger.fingerId, finger(e.tfinger));
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) PointerMove(e.tfinger.fingerId, finger(e.tfinger));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) PointerUp(e.tfinger.fingerId, finger(e.tfinger));
            break;
        case SDL_TEXTINPUT:
            if (auto* field = focused_.get()) Guarded([&] { field->InsertText(e.text.text); });
            break;
        case SDL_KEYDOWN:
            if (auto* field = focused_.get()) Guarded([&] { field->HandleKey(e.key.keysym); });
            break;
        default: break;
    }
}

void UiSystem::OnInput(App& app) { app.Get<DrawList>().Clear(); }

void UiSystem::OnNetworkSend(App& app) { Record(app.Get<DrawList>()); }

void UiSystem::Record(DrawList& out) {
    const UiLayout& layout = Layout();
    const auto& nodes = layout.nodes();
    // A separate pass, because a target graphic may sit on an object that comes before its
    // selectable in the list and would be recorded with the old tint.
    for (const UiNode& n : nodes)
        for (Selectable* s : n.object->GetComponents<Selectable>()) s->ApplyTint();

    // The caret goes over everything inside its field, so it is drawn when the field's subtree ends.
    InputField* field = focused_.get();
    const UiNode* fieldNode = field ? layout.Find(field->gameObject()) : nullptr;
    Fonts* fonts = fieldNode ? &app_.Get<Fonts>() : nullptr;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // With the field at index 3 and its children at 4 and 5, end is 6: the caret goes in
        // before node 6.
        if (fieldNode && i == fieldNode->end) field->RecordCaret(layout, *fonts, out);
        for (Graphic* g : nodes[i].object->GetComponents<Graphic>())
            if (g->enabled()) g->Record(nodes[i].placement, out);
    }
    // When the field's subtree closes the list, the loop stops before reaching its end index.
    if (fieldNode && fieldNode->end == nodes.size()) field->RecordCaret(layout, *fonts, out);
}

}  // namespace ta
