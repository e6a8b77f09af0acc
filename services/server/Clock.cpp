/*
 * Formats a time point as ISO 8601 text through the base library.
 */
#include "services/server/Clock.h"

#include "base/LogLine.h"

namespace ta::services {

std::string FormatIso8601(TimePoint time) { return base::FormatIso8601(time); }

}  // namespace ta::services
