#pragma once
#include <SDL.h>

#include "engine/core/Signal.h"
#include "engine/core/Subsystem.h"

namespace ta {

class App;

// The one pump of SDL's event queue for an App, run first in the frame's input phase. The window, the
// input-action system and the UI listen to it. Headless Apps with no SDL video have nothing to pump;
// tests feed the same listeners through Dispatch.
class PlatformEvents : public Subsystem {
public:
    Signal<const SDL_Event&> events;
    void OnInput(App& app) override;
    void Dispatch(const SDL_Event& e) { events.Emit(e); }
};

}  // namespace ta
