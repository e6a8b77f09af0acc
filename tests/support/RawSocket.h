#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace ta::test {

// A TCP socket on 127.0.0.1 with a port the OS picked. Listening, it takes connections into its backlog
// and never answers them: a request sent there waits until it times out or its App goes away.
struct RawSocket {
    int fd = -1;
    int port = 0;
    explicit RawSocket(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (listening) ::listen(fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawSocket() { ::close(fd); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    std::string Url(const std::string& path = "/generate_204") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

}  // namespace ta::test
