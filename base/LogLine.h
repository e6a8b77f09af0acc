#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace ta::base {

// "2024-05-01T12:00:00.123Z" (UTC, milliseconds).
std::string FormatIso8601(std::chrono::system_clock::time_point when);

// One line of the process's log on standard error, the same for the game and the services daemon it
// embeds, so one grep reads both: "2024-05-01T12:00:00.123Z INFO [source] text\n".
std::string FormatLogLine(std::string_view level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when);

}  // namespace ta::base
