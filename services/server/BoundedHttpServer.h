#pragma once

// For HttpFront.cpp alone: httplib.h, which this includes, is slow to compile.

#include <httplib.h>

#include <cstddef>

namespace ta::services {

// cpp-httplib 0.11.4 reads the header lines of a request without a limit on how many, so
// a single connection could make the daemon hold any amount of memory; and a handler has
// no way to close its connection. This server serves each connection as the library does,
// through a stream that fails a request once it has read more than the request may hold,
// and closes the connection after such a request or when a handler asks for it.
class BoundedHttpServer : public httplib::Server {
public:
    // A request's line and header lines together; a body may add the payload limit.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

    // From a handler, which runs on the thread that serves its connection: no further
    // request is read from that connection (the rest of this one may still be unread).
    static void CloseConnectionAfterThisRequest();
    // From the error handler: whether this request was cut short by the bound.
    static bool RequestOverBound();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool AwaitRequest(socket_t sock) const;
};

}  // namespace ta::services
