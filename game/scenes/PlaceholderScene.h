#pragma once
#include <string>

namespace ta {
class App;
}

// A scene that is not built yet: a camera, its name on screen, the frame-rate overlay and a hidden
// no-internet panel handed to the watchdog.
void BuildPlaceholderScene(ta::App& app, const std::string& sceneName);
