/*
 * Turns a level, source and text into one line through base::FormatLogLine, and offers a sink that
 * writes such lines to standard error, ready to be handed to a Logger.
 */
#include "services/server/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "base/LogLine.h"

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

std::string FormatLogLine(LogLevel level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when) {
    return base::FormatLogLine(LevelName(level), source, text, when);
}

LogSink StderrLogSink(std::string source) {
    // Copying a std::function copies its captures, so the shared pointer makes all copies of one
    // sink lock the same mutex; a plain std::mutex could not be captured by a copyable lambda.
    auto mutex = std::make_shared<std::mutex>();
    return [mutex, source = std::move(source)](LogLevel level, std::string_view text) {
        const std::string line = FormatLogLine(level, source, text, std::chrono::system_clock::now());
        std::lock_guard lock(*mutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    };
}

}  // namespace ta::services
