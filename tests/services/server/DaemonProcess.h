#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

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
    // Sends SIGTERM and waits; answers the exit status (-1 when it had to be killed, 128 + the signal
    // when a signal ended it).
    int Stop();
    std::string Log() const { return process_->Log(); }
    bool Running() const { return process_->Running(); }

private:
    std::unique_ptr<ta::test::ChildProcess> process_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t relayPort_ = 0;
};

}  // namespace ta::services::test
