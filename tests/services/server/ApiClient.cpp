#include "ApiClient.h"

#include <httplib.h>

#include <stdexcept>

namespace ta::services::test {

struct ApiClient::Impl {
    Impl(const std::string& host, std::uint16_t port) : client(host, port) {
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(std::chrono::seconds(5));
    }
    httplib::Client client;
};

ApiClient::ApiClient(const std::string& host, std::uint16_t port) : impl_(new Impl(host, port)) {}
ApiClient::~ApiClient() = default;

HttpAnswer ApiClient::Call(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result{nullptr, httplib::Error::Unknown};
    auto& c = impl_->client;
    const char* type = "application/json";
    if (method == "GET")
        result = c.Get(path, headers);
    else if (method == "POST")
        result = c.Post(path, headers, body, type);
    else if (method == "PUT")
        result = c.Put(path, headers, body, type);
    else if (method == "DELETE")
        result = c.Delete(path, headers, body, type);
    else
        throw std::invalid_argument("method " + method);
    HttpAnswer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.body = result->body;
    answer.retryAfter = result->get_header_value("Retry-After");
    answer.contentType = result->get_header_value("Content-Type");
    return answer;
}

SignInAnswer ApiClient::SignIn() {
    const HttpAnswer answer = Call("POST", "/v1/auth/anonymous");
    if (answer.status != 200) throw std::runtime_error("sign-in failed: " + answer.body);
    return FromJson<SignInAnswer>(answer.body);
}

}  // namespace ta::services::test
