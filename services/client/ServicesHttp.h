#pragma once
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/web/WebClient.h"

namespace ta::services {

using ta::HttpMethod;
using ta::HttpReply;

struct HttpCall {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;   // JSON; empty for none
    std::string token;  // the session token; empty: no Authorization header
    double connectTimeout = 5;
    double timeout = 15;
};

// The SDK's HTTP: JSON calls to the daemon on the App's web client (one libcurl worker per App, so
// connections to the daemon are reused). Whoever awaits an answer resumes on the App's main thread;
// the web client's shutdown answers what is still in flight with an error.
class ServicesHttp {
public:
    explicit ServicesHttp(App& app) : web_(app.Get<WebClient>()) {}

    // Never fails: a call that gets no answer completes with status 0 and an error text.
    AsyncResult<HttpReply> Send(HttpCall call);

private:
    WebClient& web_;
};

// Percent-encodes one path segment, so an id can never reach another endpoint.
std::string EscapePathSegment(const std::string& segment);

}  // namespace ta::services
