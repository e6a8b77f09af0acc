#include "ApiClient.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace ta::services::test {

namespace {

std::string Gzip(const std::string& text) {
    z_stream z{};
    // 15 + 16: the gzip wrapper rather than the zlib one.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string Chunked(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        const std::string chunk = text.substr(at, 4096);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        out += size + chunk + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Reads one answer: up to its Content-Length, or until the server closes.
HttpAnswer ReadAnswer(int fd) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd = std::string::npos;
    std::optional<std::size_t> total;
    while (!total || data.size() < *total) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const auto length = data.find("Content-Length: ");
            if (length < headerEnd) total = headerEnd + 4 + std::stoul(data.substr(length + 16));
        }
    }
    HttpAnswer answer;
    if (headerEnd == std::string::npos || data.compare(0, 9, "HTTP/1.1 ") != 0) return answer;
    answer.status = std::stoi(data.substr(9, 3));
    answer.body = data.substr(headerEnd + 4, total ? *total - headerEnd - 4 : std::string::npos);
    return answer;
}

}  // namespace

struct ApiClient::Impl {
    Impl(const std::string& h, std::uint16_t p) : host(h), port(p), client(h, p) {
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(std::chrono::seconds(5));
    }
    std::string host;
    std::uint16_t port;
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

HttpAnswer ApiClient::Send(BodyForm form, const std::string& method, const std::string& path,
                           const std::string& body, const std::string& token) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + impl_->host +
                          "\r\nContent-Type: application/json\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    if (form == BodyForm::chunked) {
        request += "Transfer-Encoding: chunked\r\n\r\n" + Chunked(body);
    } else {
        const std::string packed = Gzip(body);
        request += "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
                   "\r\n\r\n" + packed;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    timeval timeout{.tv_sec = 5, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(impl_->port);
    inet_pton(AF_INET, impl_->host.c_str(), &address.sin_addr);
    HttpAnswer answer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        answer = ReadAnswer(fd);
    }
    close(fd);
    return answer;
}

}  // namespace ta::services::test
