/*
 * Requests the menu, then sets the pacing on the App, so the values outlast the boot scene.
 */
#include "game/Shell/LoadMenu.h"

#include "engine/core/App.h"

void LoadMenu::Start() {
    app().LoadScene("Menu");
    app().application.vSyncCount = 0;
    app().application.targetFrameRate = -1;
}
