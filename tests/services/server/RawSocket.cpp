/*
 * Implements a blocking TCP client for tests on plain POSIX sockets. The constructor either
 * connects or leaves the descriptor at -1, and the other methods test for that instead of
 * throwing. Reads go through poll first, so a silent server costs at most the given wait.
 */
#include "RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace ta::services::test {

RawConnection::RawConnection(const std::string& fromAddress, std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, fromAddress.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // The source port is left at 0, so the system picks a free one and only the address is fixed.
    // Binding has to come before connect, which would otherwise choose the source address itself.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error return; without it
        // SIGPIPE would end the whole test process. A send may take only part of the bytes, hence
        // the loop.
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

std::string RawConnection::ReadUntilClosed(std::chrono::milliseconds wait) {
    std::string all;
    char buffer[4096];
    while (fd_ >= 0) {
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        // The full wait starts again for each piece, so a server that keeps sending can hold this
        // longer than `wait` in total.
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

// Uses one deadline for the whole call, unlike ReadUntilClosed, so bytes trickling in do not
// extend it. A connection that never opened counts as closed.
bool RawConnection::ClosedByServer(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return true;
}

int StatusOf(const std::string& bytes) {
    // The prefix takes 9 characters and the status 3, so 12 is the shortest answer that has one:
    // "HTTP/1.1 413" gives 413.
    if (bytes.rfind("HTTP/1.1 ", 0) != 0 || bytes.size() < 12) return 0;
    return std::atoi(bytes.substr(9, 3).c_str());
}

}  // namespace ta::services::test
