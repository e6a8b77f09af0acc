/*
 * Sends one GET through the App's WebClient and turns the reply into a WebResponse. The completion
 * arrives on another thread and posts the change of response_, done_ and result_ to the
 * main-thread queue. Only the first Send submits anything; later calls return the same result.
 */
#include "engine/web/WebRequest.h"

#include "engine/web/WebClient.h"

namespace ta {

namespace {
const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// Statuses below 400 succeed. 404 gives "HTTP/1.1 404 Not Found"; a status without a phrase here,
// such as 418, gives just "HTTP/1.1 418". The body is kept either way.
WebResponse ToResponse(HttpReply reply) {
    WebResponse r;
    r.status = reply.status;
    r.body = std::move(reply.body);
    if (!reply.error.empty()) {
        r.error = std::move(reply.error);
    } else if (r.status >= 400) {
        r.error = "HTTP/1.1 " + std::to_string(r.status);
        if (const char* reason = ReasonPhrase(r.status); *reason) r.error += std::string(" ") + reason;
    } else {
        r.success = true;
    }
    return r;
}
}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

AsyncResult<WebResponse> WebRequest::Send() {
    if (sent_) return result_;
    sent_ = true;
    App& app = App::Current();
    // Held weakly, so a request in flight does not keep the queue alive.
    std::weak_ptr<MainThreadQueue> queue = app.mainQueue();
    // The callback's share keeps the request alive until it completes, even if the caller drops
    // it.
    auto self = shared_from_this();
    HttpCall call{.method = HttpMethod::Get, .url = url_, .timeout = timeoutSeconds};
    transfer_ = app.Get<WebClient>().Submit(std::move(call), [self, queue](HttpReply reply) {
        WebResponse response = ToResponse(std::move(reply));
        // The result lands on the main thread, before any continuation that waits on it.
        auto q = queue.lock();
        bool posted = q && q->Post([self, response]() mutable {
            // Set before Resolve, so a continuation already sees the finished request.
            self->response_ = response;
            self->done_ = true;
            self->result_.Resolve(std::move(response));
        });
        // The lambda took a copy, so `response` is still whole here, and a waiter gets its result
        // even without the queue.
        if (!posted) self->result_.Resolve(std::move(response));
    });
    return result_;
}

void WebRequest::Abort() {
    if (sent_ && !done_) App::Current().Get<WebClient>().Abort(transfer_);
}

}  // namespace ta
