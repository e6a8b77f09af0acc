/*
 * Sends test requests to the daemon, either through httplib or as bytes written by hand to a
 * socket. Call covers ordinary requests on a connection it can reuse. Send and
 * SendHeadersWithoutEnd open a RawConnection per request, for bodies that are chunked or gzipped,
 * headers that do not end, and to see whether the server hangs up. When no answer comes back, the
 * caller gets a default HttpAnswer instead of an exception, so tests must look at the status.
 */
#include "ApiClient.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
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
    // Asked for after the setup because the bound depends on the settings chosen there. With this
    // much room, a single deflate call can finish the whole stream.
    std::string out(deflateBound(&z, text.size()), '\0');
    // The cast is there for zlib's pointer type; deflate only reads its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes really written. The result is checked after deflateEnd so that
    // the stream's memory is freed on failure as well.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// Splits the text into pieces of at most 4096 bytes, each after its length in hex. 5000 bytes
// become a chunk marked 1000, one marked 388 for the remaining 904, and the closing zero chunk.
// Empty text gives the closing chunk alone.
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
HttpAnswer ReadAnswerFrom(int fd) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd = std::string::npos;
    std::optional<std::size_t> total;
    while (!total || data.size() < *total) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        // Zero means the server closed, and a negative value an error or the receive timeout. What
        // has arrived so far is still used.
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        // Searches all the data read so far, so a blank line split between two reads is found.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const auto length = data.find("Content-Length: ");
            // A missing header gives npos, which is larger than headerEnd, and a match inside the
            // body lies behind it, so neither sets a total. With the blank line at 100 and a
            // length of 20, the total is 100 + 4 + 20 = 124.
            if (length < headerEnd) total = headerEnd + 4 + std::stoul(data.substr(length + 16));
        }
    }
    HttpAnswer answer;
    if (headerEnd == std::string::npos || data.compare(0, 9, "HTTP/1.1 ") != 0) return answer;
    answer.status = std::stoi(data.substr(9, 3));
    // Drops bytes beyond the stated length. Without a length, the body is whatever came before the
    // end.
    answer.body = data.substr(headerEnd + 4, total ? *total - headerEnd - 4 : std::string::npos);
    return answer;
}

// One TCP connection for requests written by hand.
class RawConnection {
public:
    RawConnection(const std::string& host, std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) throw std::runtime_error("socket failed");
        timeval timeout{.tv_sec = 5, .tv_usec = 0};
        // Keeps a silent server from hanging the test: recv gives up after five seconds.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        // A failed connection is remembered, not thrown, and makes SendAll return false and
        // ReadAnswer return a default answer.
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(fd_); }
    // A copy would close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed its end.
    bool SendAll(const std::string& bytes) {
        for (std::size_t sent = 0; connected_ && sent < bytes.size();) {
            // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error; without it, SIGPIPE would end the test process.
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return connected_;
    }

    bool Readable() {
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        // A timeout of zero asks without waiting. A closed connection also counts as readable.
        return poll(&p, 1, 0) > 0;
    }

    HttpAnswer ReadAnswer() { return connected_ ? ReadAnswerFrom(fd_) : HttpAnswer{}; }

    // True when the server ends the connection (rather than sending more) within the time.
    bool ClosedWithin(std::chrono::milliseconds time) {
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, static_cast<int>(time.count())) <= 0) return false;
        char byte = 0;
        // Poll reports both new data and a close, and reading one byte tells them apart.
        return recv(fd_, &byte, 1, 0) <= 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

}  // namespace

struct ApiClient::Impl {
    Impl(const std::string& h, std::uint16_t p) : host(h), port(p), client(h, p) {
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(std::chrono::seconds(5));
    }
    // Kept beside the client because the raw connections need them too.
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
    // Starts out as a failed result, since httplib::Result has to be built from something before
    // the method is chosen.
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
    // No Connection header is sent, and HTTP/1.1 keeps connections open by default, so a close
    // seen afterwards is the server's decision.
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + impl_->host +
                          "\r\nContent-Type: application/json\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    if (form == BodyForm::chunked) {
        request += "Transfer-Encoding: chunked\r\n\r\n" + Chunked(body);
    } else {
        const std::string packed = Gzip(body);
        // The length counts the compressed bytes, which are what follows on the wire.
        request += "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
                   "\r\n\r\n" + packed;
    }
    RawConnection connection(impl_->host, impl_->port);
    if (!connection.SendAll(request)) return {};
    HttpAnswer answer = connection.ReadAnswer();
    // Must come after the answer has been read, or its bytes would be taken for more data. A
    // server that keeps the connection open costs the full two seconds.
    answer.closedAfter = connection.ClosedWithin(std::chrono::seconds(2));
    return answer;
}

HttpAnswer ApiClient::SendHeadersWithoutEnd(const std::string& path, std::size_t upTo) {
    RawConnection connection(impl_->host, impl_->port);
    // Ends after one line break, not two, so the server goes on waiting for more headers.
    if (!connection.SendAll("GET " + path + " HTTP/1.1\r\nHost: " + impl_->host + "\r\n")) return {};
    const std::string line = "X-Padding: " + std::string(1000, 'p') + "\r\n";
    std::string batch;
    for (int i = 0; i < 16; ++i) batch += line;
    // Stops once the server has answered or closed. A batch is 16 lines of 1013 bytes, 16208 in
    // all, so upTo can be overshot by nearly that much: 20000 allows two batches.
    for (std::size_t sent = 0; sent < upTo && !connection.Readable(); sent += batch.size()) {
        if (!connection.SendAll(batch)) break;
    }
    return connection.ReadAnswer();
}

}  // namespace ta::services::test
