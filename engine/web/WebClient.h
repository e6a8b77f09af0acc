#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"

namespace ta {

class App;

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpCall {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent with Post and Put
    double connectTimeout = 0;         // seconds; 0: libcurl's default
    double timeout = 0;                // seconds; 0: none of our own
    // Small requests on a reused connection: Nagle plus delayed ACKs would add ~40 ms to each.
    bool noDelay = false;
};

struct HttpReply {
    long status = 0;    // 0: no answer came
    std::string body;
    std::string error;  // why no answer came (a connection-level failure); empty when one did
};

// One worker thread per App running every HTTP transfer on a libcurl multi handle, so connections are
// reused. Completions are called on that worker thread; callers hand them on to the main thread.
// Shutdown completes what is still in flight, and anything submitted later, with an error, so an
// endpoint that never answers cannot hold the App's exit.
class WebClient : public Subsystem {
public:
    using Id = std::uint64_t;
    explicit WebClient(App& app);
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    Id Submit(HttpCall call, std::function<void(HttpReply)> done);
    // Stops waiting for that transfer; it then completes with an error.
    void Abort(Id id);
    void OnShutdown(App&) override { Stop(); }

    static constexpr const char* kAborted = "Request aborted";

private:
    struct Impl;
    void Stop();
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta
