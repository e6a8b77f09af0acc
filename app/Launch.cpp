/*
 * Fills the launch options from environment variables; one that is unset or empty leaves its
 * option at the default.
 */
#include "app/Launch.h"

#include <cstdlib>
#include <string>

namespace {
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
}  // namespace

LaunchOptions LaunchOptionsFromEnvironment() {
    LaunchOptions options;
    if (const char* address = Variable("TANKARENA_SERVICES")) options.settings.servicesAddress = address;
    if (const char* probe = Variable("TANKARENA_PROBE_URL")) options.settings.probeEndpoint = probe;
    // A value other than exactly "0" turns headless on, "false" included.
    if (const char* headless = Variable("TANKARENA_HEADLESS"))
        options.headless = std::string(headless) != "0";
    if (const char* shot = Variable("TANKARENA_SCREENSHOT")) options.screenshot = shot;
    if (const char* frame = Variable("TANKARENA_SCREENSHOT_FRAME")) {
        char* end = nullptr;
        long long n = std::strtoll(frame, &end, 10);
        // "12x" stops at the x and is refused, as is 0 or less, so the default frame stays.
        if (*end == '\0' && n > 0) options.screenshotFrame = n;
    }
    return options;
}
