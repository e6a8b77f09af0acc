#pragma once
#include <filesystem>

#include "game/GameSettings.h"

// How this run of the executable is set up, from its environment:
//   TANKARENA_SERVICES=http://host:port   a services daemon elsewhere (default: the embedded one)
//   TANKARENA_PROBE_URL=url               the connectivity probe (default: the daemon's /generate_204)
//   TANKARENA_HEADLESS=1                  draw offscreen, no window and no sound device
//   TANKARENA_SCREENSHOT=file.png         save one frame (TANKARENA_SCREENSHOT_FRAME, default 5)
struct LaunchOptions {
    GameSettings settings;
    bool headless = false;
    std::filesystem::path screenshot;
    long long screenshotFrame = 5;
};

LaunchOptions LaunchOptionsFromEnvironment();
