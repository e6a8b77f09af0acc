#pragma once
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/relay/RelayTransport.h"
#include "tests/net/transport/EventLog.h"

namespace ta::net::test {

// One peer of a relayed match: the transport, what came out of it and what it logged.
struct RelayNode {
    explicit RelayNode(double timeout = 5)
        : transport({.timeout = timeout,
                     .log = [this](TransportLogLevel, std::string_view text) { lines.emplace_back(text); }}) {
    }
    RelayNode(const RelayNode&) = delete;
    RelayNode& operator=(const RelayNode&) = delete;

    bool Logged(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;
    RelayTransport transport;
    EventLog log;
};

// Real sockets through the real relay: waits on the real clock in small steps, bounded.
inline bool Pump(std::initializer_list<RelayNode*> nodes, const std::function<bool()>& done,
                 double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (RelayNode* n : nodes) {
            n->transport.Update(0);
            n->log.Drain(n->transport);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace ta::net::test
