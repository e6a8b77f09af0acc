#pragma once

#include "services/server/Server.h"

namespace ta::services {

// An in-process daemon on free loopback ports that keeps nothing, logs nothing and
// never refuses for rate (the limiter still runs, so its cost is measured).
inline ServerConfig BenchConfig() {
    ServerConfig config;
    config.httpPort = 0;
    config.relayPort = 0;
    config.dbPath = ":memory:";
    config.rateLimit = {.perSecond = 1e9, .burst = 1e9};
    config.logLevel = LogLevel::Error;
    return config;
}

inline LogSink Silent() {
    return [](LogLevel, std::string_view) {};
}

}  // namespace ta::services
