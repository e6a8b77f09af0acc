#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ta::services::test {

// A TCP connection to 127.0.0.1:port from a loopback address of the test's choosing (127.0.0.2,
// 127.0.0.3, ...), so that one test can play several clients whose addresses differ. Bytes go out
// exactly as given.
class RawConnection {
public:
    RawConnection(const std::string& fromAddress, std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(const std::string& bytes);
    // What arrives until the server closes or `wait` passes with nothing more.
    std::string ReadUntilClosed(std::chrono::milliseconds wait);
    // True when the server has closed (or reset) the connection within `wait`; bytes it sent are dropped.
    bool ClosedByServer(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
};

// The status of the first answer in `bytes`, 0 when there is none.
int StatusOf(const std::string& bytes);

}  // namespace ta::services::test
