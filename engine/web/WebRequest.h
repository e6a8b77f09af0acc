#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Task.h"

namespace ta {

struct WebResponse {
    bool success = false;
    long status = 0;     // HTTP status; 0 when no answer came
    std::string error;   // empty on success: a connection-level error, or "HTTP/1.1 <status> <reason>"
    std::string body;
};

// An HTTP(S) GET with no headers or body of its own and no time-out unless one is given.
// Completion is delivered on the main thread of the App that sent it: `isDone` and the result
// change only there, so a routine can poll them and a Task can co_await Send().
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);

    const std::string& url() const { return url_; }
    // 0: no time-out of our own.
    double timeoutSeconds = 0;

    AsyncResult<WebResponse> Send();
    bool isDone() const { return done_; }
    const WebResponse& response() const { return response_; }
    const std::string& error() const { return response_.error; }
    long responseCode() const { return response_.status; }
    // Stops waiting for the answer; the request then completes with an error.
    void Abort();

private:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    std::string url_;
    bool done_ = false;
    bool sent_ = false;
    std::uint64_t transfer_ = 0;
    WebResponse response_;
    AsyncResult<WebResponse> result_;
};

}  // namespace ta
