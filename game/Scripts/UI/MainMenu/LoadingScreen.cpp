/*
 * Switches the global canvas's loading panel through its active flag, and reports it as not shown
 * when the canvas or the panel is absent.
 */
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"

#include "game/Shell/GlobalCanvas.h"

void ShowLoadingScreen(bool show) {
    GlobalCanvas* canvas = GlobalCanvas::Instance();
    if (canvas == nullptr) return;
    if (ta::GameObject* panel = canvas->loadingScreenPanel.get()) panel->SetActive(show);
}

bool LoadingScreenShown() {
    GlobalCanvas* canvas = GlobalCanvas::Instance();
    ta::GameObject* panel = canvas ? canvas->loadingScreenPanel.get() : nullptr;
    return panel != nullptr && panel->activeSelf();
}
