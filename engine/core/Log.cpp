/*
 * Formats log entries and delivers them to the sinks registered on a Log. A Debug call goes to the
 * current App's log, which hands the entry to its sinks in the order they were added; with no
 * current App the line goes straight to stderr. Log and CaptureSink each guard their own list with
 * their own mutex.
 */
#include "engine/core/Log.h"

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/LogLine.h"
#include "engine/core/App.h"

namespace ta {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::string FormatLogLine(LogLevel level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when) {
    return base::FormatLogLine(LogLevelName(level), source, text, when);
}

namespace {
void WriteStderr(const std::string& label, const LogEntry& entry) {
    // One write per line, so lines of several threads do not interleave.
    const std::string line = FormatLogLine(entry.level, label, entry.text, std::chrono::system_clock::now());
    std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

void StderrSink::Write(const LogEntry& entry) {
    // Relies on the enumerators being declared in rising severity: with a minimum of Warning, Info
    // is dropped while Warning and Error pass.
    if (entry.level < minLevel_) return;
    WriteStderr(label_, entry);
}

void CaptureSink::Write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

std::vector<LogEntry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

int CaptureSink::Count(LogLevel level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        // An empty part is found in every text, so it counts all entries of the level.
        return e.level == level && e.text.find(part) != std::string::npos;
    }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    // Removes every equal pointer, so a sink added twice, which gets each entry twice, is gone
    // after one call.
    std::erase(sinks_, sink);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, std::string(text)};
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(mutex_);
        // Sinks run on a copy, outside the lock, so a sink may itself log or add and remove sinks
        // without deadlocking. The copied pointers keep a sink alive through its call, and one
        // removed meanwhile may still get this entry.
        sinks = sinks_;
    }
    for (auto& s : sinks) s->Write(entry);
}

namespace Debug {
namespace {
void Write(LogLevel level, std::string_view text) {
    if (App* app = App::TryCurrent()) {
        app->log.Write(level, text);
    } else {
        WriteStderr(program_invocation_short_name, LogEntry{level, std::string(text)});
    }
}
}  // namespace
void Log(std::string_view text) { Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }
}  // namespace Debug

}  // namespace ta
