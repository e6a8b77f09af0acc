#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace ta::services {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::milliseconds;

// Every expiry and rate limit of the daemon reads time through this, so tests can
// step it instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// Safe to read from the relay thread while a test advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{std::chrono::hours(24 * 365 * 54)})
        : ticks_(start.time_since_epoch().count()) {}

    TimePoint Now() const override { return TimePoint{TimePoint::duration{ticks_.load()}}; }
    void Advance(std::chrono::nanoseconds step) {
        ticks_ += std::chrono::duration_cast<TimePoint::duration>(step).count();
    }

private:
    std::atomic<TimePoint::rep> ticks_;
};

// "2024-05-01T12:00:00.123Z"
std::string FormatIso8601(TimePoint time);

}  // namespace ta::services
