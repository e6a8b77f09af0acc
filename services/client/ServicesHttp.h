#pragma once
#include <memory>
#include <string>

#include "engine/core/Subsystem.h"
#include "engine/core/Task.h"

namespace ta::services {

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpCall {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;   // JSON; empty for none
    std::string token;  // the session token; empty: no Authorization header
    double connectTimeout = 5;
    double timeout = 15;
};

struct HttpReply {
    long status = 0;  // 0: no answer came
    std::string body;
    std::string error;  // why no answer came (libcurl's words); empty when one did
};

// The SDK's HTTP: one worker thread per App driving every call on a libcurl multi handle, so
// connections to the daemon are reused. Answers complete from the worker; whoever awaits them
// resumes on the App's main thread. Shutdown answers what is still in flight with an error.
class ServicesHttp : public Subsystem {
public:
    explicit ServicesHttp(App& app);
    ~ServicesHttp() override;
    ServicesHttp(const ServicesHttp&) = delete;
    ServicesHttp& operator=(const ServicesHttp&) = delete;

    // Never fails: a call that gets no answer completes with status 0 and an error text.
    AsyncResult<HttpReply> Send(HttpCall call);
    void OnShutdown(App&) override { Stop(); }

private:
    struct Worker;
    void Stop();
    std::unique_ptr<Worker> worker_;
};

// Percent-encodes one path segment, so an id can never reach another endpoint.
std::string EscapePathSegment(const std::string& segment);

}  // namespace ta::services
