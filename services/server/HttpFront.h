#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "services/server/Api.h"
#include "services/server/Log.h"

namespace ta::services {

struct HttpSettings {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: the system picks a free one
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t threads = 0;  // workers; 0: one per core, at least 4
    std::size_t maxConnections = 2048;
    std::size_t maxConnectionsPerAddress = 64;
    std::chrono::milliseconds requestTimeout{10'000};
    std::chrono::milliseconds keepAliveTimeout{5'000};
};

// The REST API's HTTP side: sockets and framing in EventHttpServer, routes, parsing and error bodies
// in cpp-httplib. With HttpRequestProcessor.cpp, the only translation unit of the daemon that
// includes httplib.h.
class HttpFront {
public:
    HttpFront(Api& api, const Logger& log, HttpSettings settings);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and starts serving; throws std::runtime_error when it cannot bind.
    void Start();
    void Stop();
    std::uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::services
