/*
 * Serves one HTTP connection from its first request to its close, with a cap on the bytes read for
 * each request. process_and_close_socket builds one BoundedStream per connection, then for each
 * request waits for data, clears the two thread-local flags, refills the allowance and lets the
 * library process it. The flags carry news back to that loop: the stream sets overBound when a
 * read finds the allowance spent, and a handler can have closeAfterRequest set. Either one ends
 * the connection.
 */
#include "services/server/BoundedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace ta::services {
namespace {

// The thread that serves a connection runs its handlers too, so these belong to the
// request in hand.
thread_local bool closeAfterRequest = false;
thread_local bool overBound = false;

// > 0 ready, 0 timed out, < 0 failed.
int Wait(socket_t sock, short events, int timeoutMs) {
    pollfd p{.fd = sock, .events = events, .revents = 0};
    int rc = 0;
    do {
        // A signal may interrupt poll without the socket having changed, so EINTR is no failure.
        rc = poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int Millis(time_t seconds, time_t micros) {
    // Wait counts in milliseconds: 5 s and 250000 microseconds give 5250, and a remainder under 1
    // ms is dropped.
    return static_cast<int>(seconds * 1000 + micros / 1000);
}

void AddressOf(int (*get)(int, sockaddr*, socklen_t*), socket_t sock, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // On failure ip and port keep what the caller put in them.
    if (get(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// The library's socket stream, buffered the same way (it reads header lines a byte at a
// time), with an allowance of bytes per request.
class BoundedStream final : public httplib::Stream {
public:
    BoundedStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    void StartRequest(std::size_t allowance) { allowance_ = allowance; }
    bool HasBuffered() const { return offset_ < filled_; }

    bool is_readable() const override { return HasBuffered() || Wait(sock_, POLLIN, readTimeoutMs_) > 0; }
    bool is_writable() const override { return Wait(sock_, POLLOUT, writeTimeoutMs_) > 0; }

    ssize_t read(char* ptr, std::size_t size) override {
        // Checked before the buffer, so bytes already received do not get past the bound either. A
        // request that ends exactly on its allowance still passes, as only a further read fails.
        if (allowance_ == 0) {
            overBound = true;
            return -1;
        }
        if (!HasBuffered()) {
            if (Wait(sock_, POLLIN, readTimeoutMs_) <= 0) return -1;
            ssize_t n = 0;
            do {
                n = recv(sock_, buffer_.data(), buffer_.size(), 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            offset_ = 0;
            filled_ = static_cast<std::size_t>(n);
        }
        // Gives out what is there, up to the size asked and the allowance: asked for 100 with 40
        // buffered and 30 allowed, it copies 30. The other 10 stay buffered.
        const std::size_t n = std::min({size, filled_ - offset_, allowance_});
        std::memcpy(ptr, buffer_.data() + offset_, n);
        offset_ += n;
        allowance_ -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n = 0;
        do {
            // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE, which by
            // default ends the process. The count returned may be less than size.
            n = send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(getpeername, sock_, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(getsockname, sock_, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::array<char, 16 * 1024> buffer_{};
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;
    std::size_t allowance_ = 0;
};

}  // namespace

void BoundedHttpServer::CloseConnectionAfterThisRequest() {
    closeAfterRequest = true;
}

bool BoundedHttpServer::RequestOverBound() {
    return overBound;
}

// As the library's keep-alive wait: up to the keep-alive timeout for the next request,
// looking in short steps so that a stopping server is not held up.
bool BoundedHttpServer::AwaitRequest(socket_t sock) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET) {
        const int ready = Wait(sock, POLLIN, 10);
        if (ready != 0) return ready > 0;
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return false;
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    BoundedStream stream(sock, Millis(read_timeout_sec_, read_timeout_usec_),
                         Millis(write_timeout_sec_, write_timeout_usec_));
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        // One recv may have brought the start of the next request along; poll would not see those
        // bytes, as they have left the socket.
        if (!stream.HasBuffered() && !AwaitRequest(sock)) break;
        closeAfterRequest = false;
        overBound = false;
        // With a payload limit of 16 KiB this is 65536 + 16384 = 81920 bytes.
        stream.StartRequest(kMaxHeadBytes + payload_max_length_);
        bool clientClosed = false;
        served = process_request(stream, left == 1, clientClosed, nullptr);
        if (!served || clientClosed || closeAfterRequest || overBound) break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}

}  // namespace ta::services
