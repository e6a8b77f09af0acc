/*
 * Formats log lines with a UTC timestamp, using only local buffers and gmtime_r, so several
 * threads can format at once.
 */
#include "base/LogLine.h"

#include <cstdio>
#include <ctime>

namespace ta::base {

std::string FormatIso8601(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto ms = time_point_cast<milliseconds>(when);
    auto millis = ms.time_since_epoch().count() % 1000;
    auto secs = system_clock::to_time_t(time_point_cast<seconds>(ms));
    // The cast to seconds also truncates towards zero, so both parts need the correction: -1 ms
    // gives 0 s and -1, which become -1 s and 999, printed as 23:59:59.999.
    if (millis < 0) {  // before 1970: the remainder of a negative count is negative
        millis += 1000;
        secs -= 1;
    }
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return stamp;
}

std::string FormatLogLine(std::string_view level, std::string_view source, std::string_view text,
                          std::chrono::system_clock::time_point when) {
    std::string line = FormatIso8601(when);
    // The 6 counts the fixed characters: a space, " [", "] " and the newline.
    line.reserve(line.size() + level.size() + source.size() + text.size() + 6);
    line += ' ';
    line += level;
    line += " [";
    line += source;
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

}  // namespace ta::base
