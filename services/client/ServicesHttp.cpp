/*
 * Turns an SDK call into a web client request with JSON and session headers, and returns a result
 * that the reply resolves later.
 */
#include "services/client/ServicesHttp.h"

#include <curl/curl.h>

namespace ta::services {

AsyncResult<HttpReply> ServicesHttp::Send(HttpCall call) {
    ta::HttpCall web{.method = call.method,
                     .url = std::move(call.url),
                     .body = std::move(call.body),
                     .connectTimeout = call.connectTimeout,
                     .timeout = call.timeout,
                     .noDelay = true};
    web.headers = {"Accept: application/json", "Expect:"};  // no 100-continue round trip for a body
    if (!web.body.empty()) web.headers.push_back("Content-Type: application/json");
    if (!call.token.empty()) web.headers.push_back("Authorization: Bearer " + call.token);
    AsyncResult<HttpReply> result;
    // The lambda captures result by copy, so the reply can arrive after Send has returned.
    web_.Submit(std::move(web), [result](HttpReply reply) { result.Resolve(std::move(reply)); });
    return result;
}

std::string EscapePathSegment(const std::string& segment) {
    // An id such as "a/b" comes back as "a%2Fb" and stays one segment; a null from libcurl becomes
    // an empty string.
    char* escaped = curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace ta::services
