#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/server/HttpFraming.h"

namespace ta::services {

struct EventHttpSettings {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: the system picks a free one
    HttpLimits limits{};
    std::size_t workers = 0;  // 0: one per core, at least 4
    int backlog = 1024;
    std::size_t maxConnections = 2048;
    std::size_t maxConnectionsPerAddress = 64;
    // A request's head and body must be in within this of its first byte, and its answer out within it.
    std::chrono::milliseconds requestTimeout{10'000};
    // A connection with no request under way is closed after this.
    std::chrono::milliseconds keepAliveTimeout{5'000};
    std::size_t maxRequestsPerConnection = 100'000;
};

// What a worker does with one whole request: the answer's bytes, and whether the connection is to
// close after them. `last`: the connection closes after this one whatever the answer says.
struct HttpAnswerBytes {
    std::string bytes;
    bool close = false;
};
using HttpProcessor =
    std::function<HttpAnswerBytes(std::string_view request, const std::string& remoteAddress, bool last)>;

// The REST front's sockets: one thread waits on every connection (epoll) and reads each request
// whole, within its deadline, before a worker sees it; so a slow or idle client holds a socket and a
// few kilobytes, never a worker. Connections are capped in total and per address; when either cap is
// reached, the connection that has been idle longest is closed to make room, and a new one is refused
// (503) only when none is idle. Workers write their answer straight away; what the socket does not
// take at once is finished by the waiting thread.
class EventHttpServer {
public:
    EventHttpServer(EventHttpSettings settings, HttpProcessor processor);
    ~EventHttpServer();
    EventHttpServer(const EventHttpServer&) = delete;
    EventHttpServer& operator=(const EventHttpServer&) = delete;

    // Binds and starts; throws std::runtime_error when it cannot bind.
    void Start();
    void Stop();
    std::uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::services
