/*
 * Builds the run's options from environment variables, starting from the defaults in LaunchOptions
 * and replacing a field only when its variable holds an acceptable value. An empty variable counts
 * as unset. A bad close delay or port pair is logged as a warning, a bad frame number is passed
 * over silently, and none of them stops the launch.
 */
#include "app/Launch.h"

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace {
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Writes `port` only on success. Trailing text fails because parsing must reach the terminator
// ("7780x" stops at the x), and a number too big for long is clamped by strtol, so the range check
// rejects it.
bool ParsePort(const std::string& text, std::uint16_t& port) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 1 || n > 65535) return false;
    port = static_cast<std::uint16_t>(n);
    return true;
}
}  // namespace

LaunchOptions LaunchOptionsFromEnvironment() {
    LaunchOptions options;
    if (const char* address = Variable("TANKARENA_SERVICES")) options.settings.servicesAddress = address;
    if (const char* probe = Variable("TANKARENA_PROBE_URL")) options.settings.probeEndpoint = probe;
    // Only exactly "0" means off; "false" turns headless on.
    if (const char* headless = Variable("TANKARENA_HEADLESS"))
        options.headless = std::string(headless) != "0";
    if (const char* shot = Variable("TANKARENA_SCREENSHOT")) options.screenshot = shot;
    if (const char* script = Variable("TANKARENA_SCRIPT")) options.script = script;
    if (const char* frame = Variable("TANKARENA_SCREENSHOT_FRAME")) {
        char* end = nullptr;
        long long n = std::strtoll(frame, &end, 10);
        if (*end == '\0' && n > 0) options.screenshotFrame = n;
    }
    if (const char* close = Variable("TANKARENA_ADS_CLOSE_AFTER")) {
        char* end = nullptr;
        const double seconds = std::strtod(close, &end);
        // NaN fails both comparisons and gets the warning. "1.5" becomes 1500 ms.
        if (*end == '\0' && seconds >= 0 && seconds <= 3600)
            options.adsCloseAfter = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        else
            ta::Debug::LogWarning(std::string("TANKARENA_ADS_CLOSE_AFTER=") + close +
                                  " is not a number of seconds from 0 to 3600; ads stay until closed");
    }
    if (const char* ports = Variable("TANKARENA_EMBEDDED_PORTS")) {
        const std::string text = ports;
        const auto comma = text.find(',');
        std::uint16_t http = 0;
        std::uint16_t relay = 0;
        // Both halves must parse before either is stored, so "8000,x" changes neither port.
        if (comma != std::string::npos && ParsePort(text.substr(0, comma), http) &&
            ParsePort(text.substr(comma + 1), relay)) {
            options.embeddedHttpPort = http;
            options.embeddedRelayPort = relay;
        } else {
            ta::Debug::LogWarning("TANKARENA_EMBEDDED_PORTS=" + text +
                                  " is not two ports \"http,relay\"; the default ports are used");
        }
    }
    return options;
}
