#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ta {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// One line of the process's log on standard error, the same for the game and the services daemon it
// embeds, so one grep reads both: "2024-05-01T12:00:00.123Z INFO [source] text" (UTC, milliseconds).
std::string FormatLogLine(LogLevel level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes FormatLogLine lines, the label as their source, to stderr.
class StderrSink : public LogSink {
public:
    StderrSink(std::string label, LogLevel minLevel) : label_(std::move(label)), minLevel_(minLevel) {}
    void Write(const LogEntry& entry) override;

private:
    std::string label_;
    LogLevel minLevel_;
};

// Keeps every entry, for tests that assert what the log says.
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> Entries() const;
    // Entries at this level whose text contains the given part.
    int Count(LogLevel level, std::string_view part) const;
    bool Contains(LogLevel level, std::string_view part) const { return Count(level, part) > 0; }
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// One log per App. Thread-safe: SDK threads log too.
class Log {
public:
    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

// The game's logging calls: they write to the current App's log (stderr when no App is current).
namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
}  // namespace Debug

}  // namespace ta
