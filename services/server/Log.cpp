/*
 * Builds the log sink that writes one timestamped line per message to standard error.
 */
#include "services/server/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "services/server/Clock.h"

namespace ta::services {

std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    return "?";
}

LogSink StderrLogSink() {
    // Shared, because std::function copies its target: each copy of the sink then locks the same
    // mutex. The line is built before locking, so the lock covers only the write and flush.
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](LogLevel level, std::string_view text) {
        const std::string line = FormatIso8601(std::chrono::system_clock::now()) + " " +
                                 std::string(LevelName(level)) + " " + std::string(text) + "\n";
        std::lock_guard lock(*mutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    };
}

}  // namespace ta::services
