#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/transport/Transport.h"

namespace ta::net {

// The "network" that loopback transports in one process share: named listen addresses and
// one inbox per running transport, ordered by arrival time. Each transport stamps what it
// sends with its own clock, so Apps stepped on one virtual clock see a consistent network.
// Main thread only, like everything the transports do. Transports hold it by shared_ptr,
// so it lives as long as the last of them.
class LoopbackHub {
public:
    LoopbackHub() = default;
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    // Packets posted and not yet taken, over all inboxes.
    std::size_t InFlight() const;

private:
    friend class LoopbackTransport;

    using EndpointId = std::uint64_t;
    enum class PacketKind : std::uint8_t { Connect, Accept, Data, Close };

    struct Packet {
        double deliverAt = 0;
        std::uint64_t order = 0;  // posting order breaks ties, so equal times stay FIFO
        EndpointId from = 0;
        std::uint64_t connection = 0;
        PacketKind kind = PacketKind::Data;
        Channel channel = Channel::ReliableOrdered;
        std::uint64_t sequence = 0;
        std::vector<std::uint8_t> bytes;
    };

    struct Endpoint {
        std::vector<Packet> inbox;  // a min-heap on (deliverAt, order)
        double meanOneWay = 0;
    };

    EndpointId Register(double meanOneWay);
    void Unregister(EndpointId id);
    bool Listen(const std::string& address, EndpointId id);
    void Unlisten(EndpointId id);
    std::optional<EndpointId> FindListener(const std::string& address) const;
    std::uint64_t NewConnectionId() { return nextConnection_++; }
    // Dropped when the endpoint is gone: its transport stopped, and a stopped one hears nothing.
    void Post(EndpointId to, Packet packet);
    std::optional<Packet> Take(EndpointId id, double now);
    // Every packet left for this endpoint, due or not.
    std::vector<Packet> TakeAll(EndpointId id);
    std::optional<double> MeanOneWay(EndpointId id) const;

    std::unordered_map<EndpointId, Endpoint> endpoints_;
    std::map<std::string, EndpointId> listeners_;
    EndpointId nextEndpoint_ = 1;
    std::uint64_t nextConnection_ = 1;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace ta::net
