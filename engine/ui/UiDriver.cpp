#include "engine/ui/UiDriver.h"

#include <cstring>

#include "engine/core/App.h"
#include "engine/render/PlatformEvents.h"
#include "engine/ui/UiSystem.h"

namespace ta::ui {

namespace {

constexpr long long kMouse = -1;

}  // namespace

Selectable* ClickAt(App& app, Vector2 p) {
    App::Scope scope(app);
    auto& ui = app.Get<UiSystem>();
    unsigned long long before = ui.clickCount();
    ui.PointerMove(kMouse, p);
    ui.PointerDown(kMouse, p);
    ui.PointerUp(kMouse, p);
    return ui.clickCount() != before ? ui.lastClicked() : nullptr;
}

bool CenterOf(App& app, const Component& element, Vector2& out) {
    auto rect = app.Get<UiSystem>().ScreenRectOf(element.gameObject());
    if (!rect) return false;
    out = {rect->x + rect->w / 2, rect->y + rect->h / 2};
    return true;
}

bool Click(App& app, const Component& element) {
    Vector2 at;
    if (!CenterOf(app, element, at)) return false;
    Selectable* took = ClickAt(app, at);
    if (!took) return false;
    if (took == &element) return true;
    // A click on a button's label or image counts as a click on the button.
    for (const Transform* t = &element.transform(); t; t = t->parent())
        for (const Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s == took) return true;
    return false;
}

void TypeText(App& app, std::string_view utf8) {
    App::Scope scope(app);
    auto& events = app.Get<PlatformEvents>();
    // An SDL text event holds a few bytes: send the text in pieces that end on character boundaries.
    constexpr size_t room = sizeof(SDL_TextInputEvent::text) - 1;
    while (!utf8.empty()) {
        size_t n = std::min(room, utf8.size());
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
        // A run of bytes with no boundary in it is no text anyway: sent as it comes, so typing goes on.
        if (n == 0) n = std::min(room, utf8.size());
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, utf8.data(), n);
        e.text.text[n] = '\0';
        events.Dispatch(e);
        utf8.remove_prefix(n);
    }
}

void PressKey(App& app, SDL_Keycode key, Uint16 mod) {
    App::Scope scope(app);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    app.Get<PlatformEvents>().Dispatch(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    app.Get<PlatformEvents>().Dispatch(e);
}

}  // namespace ta::ui
