/*
 * Fans each log message out to a list of shared sinks, which filter and print it or store it in
 * memory. Debug calls look up the current App and go through its log, or straight to stderr when
 * there is none. The sink list and the capture buffer each have their own mutex, and messages are
 * delivered with the list's mutex released.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/App.h"

namespace ta {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace {
void WriteStderr(const std::string& label, const LogEntry& entry) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // One fprintf call per line keeps lines from different threads from mixing, since stdio locks
    // the stream for each call. An empty label prints neither text nor brackets.
    std::fprintf(stderr, "%02d:%02d:%02d.%03d [%s]%s%s%s %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, ms,
                 LogLevelName(entry.level), label.empty() ? "" : " [", label.c_str(), label.empty() ? "" : "]",
                 entry.text.c_str());
}
}  // namespace

void StderrSink::Write(const LogEntry& entry) {
    // Relies on LogLevel being declared in rising severity: a minimum of Warning drops Info and
    // lets Warning and Error through.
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
    std::erase(sinks_, sink);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, std::string(text)};
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(mutex_);
        // Copying the list lets sinks run without the mutex, so a sink may add or remove sinks
        // without deadlocking. The shared pointers keep a sink alive if it is removed meanwhile,
        // though it may still get this entry.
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
        WriteStderr("", LogEntry{level, std::string(text)});
    }
}
}  // namespace
void Log(std::string_view text) { Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }
}  // namespace Debug

}  // namespace ta
