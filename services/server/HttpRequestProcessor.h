#pragma once

// For HttpFront.cpp alone: httplib.h, which this includes, is slow to compile.

#include <httplib.h>

#include <string>
#include <string_view>

#include "services/server/EventHttpServer.h"

namespace ta::services {

// cpp-httplib's routing, parsing and answer writing, run on a request that EventHttpServer has read
// whole: the library never touches a socket, so it never waits on a client.
class HttpRequestProcessor : public httplib::Server {
public:
    HttpAnswerBytes Process(std::string_view request, const std::string& remoteAddress, bool last);

    // From a handler, which runs on the worker that processes its request: the connection closes
    // after this answer.
    static void CloseConnectionAfterThisRequest();
};

}  // namespace ta::services
