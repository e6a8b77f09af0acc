#pragma once
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace soak {

// A UDP forwarder in front of the relay that loses and delays datagrams, as a poor mobile link
// would: every datagram, either way, is dropped with probability `loss`, else sent on `delay` later
// (in order). Each peer's source address gets a socket of its own towards the relay, so the relay
// still sees one address per peer. Seeded: the same seed drops the same datagrams of the same stream.
class LossyRelayShim {
public:
    struct Options {
        std::string listenAddress = "127.0.0.2";  // what the daemon advertises to the players
        std::uint16_t listenPort = 0;
        std::string relayAddress = "127.0.0.1";   // where the daemon's relay really is
        std::uint16_t relayPort = 0;
        double loss = 0.05;
        std::chrono::milliseconds delay{100};
        std::uint64_t seed = 1;
    };
    struct Counts {
        std::uint64_t toRelay = 0, toRelayBytes = 0, fromRelay = 0, fromRelayBytes = 0;
        std::uint64_t droppedToRelay = 0, droppedFromRelay = 0;
        std::uint64_t peers = 0;  // source addresses seen
        std::uint64_t sendErrors = 0;
    };

    explicit LossyRelayShim(Options options);  // binds; throws std::runtime_error when it cannot
    ~LossyRelayShim();
    LossyRelayShim(const LossyRelayShim&) = delete;
    LossyRelayShim& operator=(const LossyRelayShim&) = delete;

    Counts counts() const;

private:
    void Run();

    Options options_;
    int front_ = -1;
    sockaddr_in relay_{};
    std::atomic<bool> stop_{false};
    struct Totals {
        std::atomic<std::uint64_t> toRelay{0}, toRelayBytes{0}, fromRelay{0}, fromRelayBytes{0};
        std::atomic<std::uint64_t> droppedToRelay{0}, droppedFromRelay{0}, peers{0}, sendErrors{0};
    } totals_;
    std::thread thread_;
};

}  // namespace soak
