#include "DaemonProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <stdexcept>

namespace ta::services::test {

DaemonProcess::DaemonProcess(std::vector<std::string> options) {
    std::vector<std::string> args = {TA_SERVICES_BINARY, "--listen", "127.0.0.1", "--http-port", "0",
                                     "--relay-port",     "0",        "--db",      ":memory:"};
    args.insert(args.end(), options.begin(), options.end());
    process_ = std::make_unique<ta::test::ChildProcess>(std::move(args));

    if (!process_->WaitForLog("listening:", std::chrono::seconds(10))) {
        Stop();
        throw std::runtime_error("the daemon did not start:\n" + Log());
    }
    std::smatch m;
    const std::string log = Log();
    if (!std::regex_search(log, m, std::regex(R"(http 127\.0\.0\.1:(\d+), relay udp 127\.0\.0\.1:(\d+))")))
        throw std::runtime_error("no ports in the daemon's log:\n" + log);
    httpPort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    relayPort_ = static_cast<std::uint16_t>(std::stoi(m[2]));
}

// A daemon that does not exit cleanly (a sanitizer report, a crash on shutdown)
// fails the test that ran it.
DaemonProcess::~DaemonProcess() {
    if (!Running()) return;
    const int status = Stop();
    EXPECT_EQ(status, 0) << "the daemon did not stop cleanly; its log:\n" << Log();
}

int DaemonProcess::Stop() {
    if (!Running()) return -1;
    process_->Signal(SIGTERM);
    return process_->Wait(std::chrono::seconds(5));
}

}  // namespace ta::services::test
