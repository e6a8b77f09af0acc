/*
 * Empties SDL's queue on each call, telling the App of quit and focus changes first and then
 * passing every event on, those included.
 */
#include "engine/render/PlatformEvents.h"

#include "engine/core/App.h"

namespace ta {

void PlatformEvents::OnInput(App& app) {
    // With neither video nor game controllers started, the queue is left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) app.Quit();
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.SetFocus(false);
        }
        Dispatch(e);
    }
}

}  // namespace ta
