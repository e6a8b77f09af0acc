#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "services/server/AllocationStore.h"
#include "services/server/Clock.h"

namespace ta::services {

// What stands before ENet on the relay's socket (ENet's intercept hook sees every datagram first).
// A source gets an ENet connection slot only after it has proven that it holds a live grant: a hello
// datagram (see RelayWire.h) whose bind MAC verifies, for a grant that has not bound yet, admits its
// address for one connection, for the bind timeout; a grant has one such connection at a time. Every other connect is dropped before ENet sees it, so an unproven source can neither
// take a slot nor draw a single byte from the relay. The gate also sizes ENet's peer table to need:
// ENet walks every slot on every service pass, so only the slots in use (rounded up to a power of two)
// are shown to it, and more are shown as connections come, up to the configured limit.
class RelayGate {
public:
    RelayGate(AllocationStore& allocations, const Clock& clock, Duration admissionTime);

    // Takes the host whose peer table it sizes; its peerCount is the limit.
    void Attach(ENetHost* host);
    // Before enet_host_destroy: ENet must see the whole table again to free it.
    void Detach();

    // From the intercept hook: true when the datagram is the gate's (a hello) or dropped.
    bool Intercept(ENetHost* host);
    // Forgets admissions past their time and hides peer slots no longer needed.
    void Sweep(TimePoint now);

    // Connects dropped since the last call (for the log).
    std::size_t TakeDroppedConnects();
    std::size_t VisibleSlots() const { return visible_; }
    std::size_t Admissions() const { return admissions_.size(); }

private:
    struct Admission {
        TimePoint expires;
        relay::AllocationIdBytes grant{};
        bool connectSeen = false;
        enet_uint32 connectId = 0;
    };

    void OnHello(const ENetAddress& from, ByteView datagram, TimePoint now);
    bool AdmitConnect(const ENetAddress& from, ByteView datagram, TimePoint now);
    // Whether the connect that address's admission let through still holds a slot.
    bool HoldsConnection(std::uint64_t key) const;
    void EnsureFreeSlot();
    static std::uint64_t Key(const ENetAddress& address);

    AllocationStore& allocations_;
    const Clock& clock_;
    Duration admissionTime_;
    ENetHost* host_ = nullptr;
    std::size_t limit_ = 0;
    std::size_t visible_ = 0;
    std::unordered_map<std::uint64_t, Admission> admissions_;
    std::map<relay::AllocationIdBytes, std::uint64_t> byGrant_;  // one admitted address per grant
    std::size_t droppedConnects_ = 0;
};

}  // namespace ta::services
