/*
 * Formats a time point as UTC text with milliseconds, for the API's answers.
 */
#include "services/server/Clock.h"

#include <cstdio>
#include <ctime>

namespace ta::services {

std::string FormatIso8601(TimePoint time) {
    using namespace std::chrono;
    const auto ms = time_point_cast<milliseconds>(time);
    auto millis = ms.time_since_epoch().count() % 1000;
    auto secs = system_clock::to_time_t(time_point_cast<seconds>(ms));
    // Before 1970 the remainder is negative: -1 ms gives 0 s and -1, which becomes -1 s and 999,
    // printed as 23:59:59.999.
    if (millis < 0) {
        millis += 1000;
        secs -= 1;
    }
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buf;
}

}  // namespace ta::services
