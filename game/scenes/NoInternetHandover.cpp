/*
 * Does nothing when no watchdog has registered, as when a scene runs without the boot scene.
 */
#include "game/scenes/NoInternetHandover.h"

#include "game/Shell/InternetChecker.h"

void NoInternetHandover::Start() {
    if (InternetChecker* watchdog = InternetChecker::Instance()) watchdog->noInternetPanel = noInternetPanel;
}
