#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "services/server/AllocationStore.h"
#include "services/server/Clock.h"
#include "services/server/Log.h"

namespace ta::services {

struct RelaySettings {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: the system picks a free one
    std::size_t maxPeers = 1024;
    Duration bindTimeout{10'000};  // an ENet peer that has not bound within this is dropped
};

// The UDP relay: ENet peers bind to an allocation, then the relay forwards between
// the host and each of its clients on one thread. The wire format is in
// services/protocol/RelayWire.h.
class Relay {
public:
    Relay(AllocationStore& allocations, const Clock& clock, const Logger& log, RelaySettings settings);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Binds the socket and starts the relay thread; throws std::runtime_error when it cannot bind.
    void Start();
    void Stop();
    std::uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::services
