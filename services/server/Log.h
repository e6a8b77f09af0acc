#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ta::services {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

// "2024-05-01T12:00:00.123Z INFO [services] text": the line format of the game's own log too, so a game
// and the daemon it embeds write one log to one stream.
std::string FormatLogLine(LogLevel level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when);

// FormatLogLine lines on standard error.
LogSink StderrLogSink(std::string source = "services");

std::string_view LevelName(LogLevel level);

// Never handed a token, key or join code: callers log ids and outcomes only.
class Logger {
public:
    Logger(LogSink sink, LogLevel minimum) : sink_(std::move(sink)), minimum_(minimum) {}

    bool Enabled(LogLevel level) const { return sink_ && level >= minimum_; }
    void Write(LogLevel level, std::string_view text) const {
        if (Enabled(level)) sink_(level, text);
    }
    void Debug(std::string_view text) const { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) const { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) const { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) const { Write(LogLevel::Error, text); }

private:
    LogSink sink_;
    LogLevel minimum_;
};

}  // namespace ta::services
