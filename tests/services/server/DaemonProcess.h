#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ta::services::test {

// The real tankarena-services executable, started on 127.0.0.1 with free ports.
// Its standard error is collected so tests can read the log.
class DaemonProcess {
public:
    // Extra options go after the defaults (--listen 127.0.0.1 --http-port 0 --relay-port 0
    // --db :memory:); a later option wins.
    explicit DaemonProcess(std::vector<std::string> options = {});
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    std::uint16_t HttpPort() const { return httpPort_; }
    std::uint16_t RelayPort() const { return relayPort_; }
    // Sends SIGTERM and waits; answers the exit status (-1 when it had to be killed).
    int Stop();
    std::string Log() const;
    bool Running() const { return pid_ > 0; }

private:
    void ReadLog(int fd);
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string log_;
    bool closed_ = false;
    std::uint16_t httpPort_ = 0;
    std::uint16_t relayPort_ = 0;
};

}  // namespace ta::services::test
