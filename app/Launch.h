#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "game/GameSettings.h"

// How this run of the executable is set up, from its environment:
//   TANKARENA_SERVICES=http://host:port   a services daemon elsewhere (default: the embedded one)
//   TANKARENA_PROBE_URL=url               the connectivity probe (default: the daemon's /generate_204)
//   TANKARENA_HEADLESS=1                  draw offscreen, no window and no sound device
//   TANKARENA_SCREENSHOT=file.png         save one frame (TANKARENA_SCREENSHOT_FRAME, default 5)
//   TANKARENA_SCRIPT=file                 play an input script (docs/input-script.md); exit 1 when it fails
//   TANKARENA_ADS_CLOSE_AFTER=seconds     the test-mode ads' full-screen creatives close themselves after
//                                         this long, as a player would close them (for scripted runs,
//                                         whose scripts cannot tell when an ad of either network is up)
//   TANKARENA_EMBEDDED_PORTS=http,relay   the ports of the embedded daemon on 127.0.0.1 (default 7780,7781),
//                                         e.g. for a second copy of the game on its own daemon
struct LaunchOptions {
    GameSettings settings;
    std::optional<std::uint16_t> embeddedHttpPort;
    std::optional<std::uint16_t> embeddedRelayPort;
    bool headless = false;
    std::filesystem::path screenshot;
    std::filesystem::path script;
    long long screenshotFrame = 5;
    std::optional<std::chrono::milliseconds> adsCloseAfter;
};

LaunchOptions LaunchOptionsFromEnvironment();
