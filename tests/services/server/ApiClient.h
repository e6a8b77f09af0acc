#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "services/protocol/Api.h"

namespace ta::services::test {

struct HttpAnswer {
    int status = 0;  // 0: no answer at all
    std::string body;
    std::string retryAfter;
    std::string contentType;
    bool closedAfter = false;  // Send only: the server closed the connection after answering
};

// How a request body travels besides the plain form with a Content-Length: as chunks of
// unknown total length, or gzip-compressed (which the receiver would have to inflate).
enum class BodyForm { chunked, gzip };

// A plain HTTP client for the daemon's REST API (cpp-httplib, kept to this file pair).
class ApiClient {
public:
    ApiClient(const std::string& host, std::uint16_t port);
    ~ApiClient();

    HttpAnswer Call(const std::string& method, const std::string& path, const std::string& body = "",
                    const std::string& token = "");
    // One request on a connection of its own, written whole before the answer is read, so
    // that a server which answers without reading the body cannot cut the request short.
    HttpAnswer Send(BodyForm form, const std::string& method, const std::string& path,
                    const std::string& body, const std::string& token);
    // A GET whose header lines go on, up to about `upTo` bytes, until the server answers.
    HttpAnswer SendHeadersWithoutEnd(const std::string& path, std::size_t upTo);

    // Signs in anonymously and expects success.
    SignInAnswer SignIn();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::services::test
