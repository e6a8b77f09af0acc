#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/server/Clock.h"

namespace ta::services {

struct OutboxSettings {
    // Packets the relay lets wait in ENet's own queue for one target. ENet rescans that whole queue on
    // every pass while the target's window is full, so it is kept short and the rest waits here
    // (measured: 4 flooding pairs forward 5x more with 128 than with 1,024, one pair as much).
    std::size_t handOffBudget = 128;
    // What one source may have waiting here for one target...
    std::size_t sourceBoundPackets = 4096;
    std::size_t sourceBoundBytes = 1 << 20;
    // ... and for how long it may stay over that (or reach twice it) before the relay cuts it off.
    Duration overBoundGrace{1000};
};

// The relay's traffic on its way into ENet, per target and per source. A packet goes straight to ENet
// while the target's ENet queue is short; otherwise it waits here, and the waiting packets of a target
// are handed on in turns across its sources, so one flooding source cannot starve the others. Over its
// bound a source's unreliable packets are dropped, and a source that stays over it is reported so the
// relay can cut the flooding side off. The order of one source's packets to one target is kept.
class RelayOutbox {
public:
    explicit RelayOutbox(OutboxSettings settings = {}) : settings_(settings) {}
    ~RelayOutbox();
    RelayOutbox(const RelayOutbox&) = delete;
    RelayOutbox& operator=(const RelayOutbox&) = delete;

    enum class Result { Sent, Held, Dropped, Refused };
    // Dropped and Refused (ENet would not take it) leave the packet to the caller.
    Result Send(ENetPeer* target, std::uint32_t source, std::uint8_t channel, ENetPacket* packet, TimePoint now);
    // After each service pass: hands waiting packets to ENet where its queue has room.
    void Pump();
    // Disconnects the target (ENet's disconnect-later) once what waits for it here has gone to ENet.
    void DisconnectWhenDrained(ENetPeer* target);
    // The target is gone: what waits for it is released.
    void Forget(ENetPeer* target);
    // A source's waiting traffic to that target is thrown away (the source is being cut off).
    void Discard(ENetPeer* target, std::uint32_t source);

    struct Overflow {
        ENetPeer* target = nullptr;
        std::uint32_t source = 0;
    };
    std::vector<Overflow> Overflows(TimePoint now) const;
    std::size_t Waiting() const;
    bool HasWaiting() const { return !backlog_.empty(); }

private:
    struct Held {
        ENetPacket* packet = nullptr;
        std::uint8_t channel = 0;
    };
    struct SourceQueue {
        std::deque<Held> items;
        std::size_t bytes = 0;
        std::optional<TimePoint> overSince;
    };
    struct Target {
        std::map<std::uint32_t, SourceQueue> sources;
        std::uint32_t next = 0;  // the source whose turn comes next
        std::size_t waiting = 0;
        std::size_t handedSinceEmpty = 0;
        bool disconnectWhenDrained = false;
    };

    bool OverBound(const SourceQueue& q) const;
    bool RoomInEnet(ENetPeer* target, Target& t) const;
    void HandOff(ENetPeer* target, Target& t);
    static void Release(ENetPacket* packet);

    OutboxSettings settings_;
    std::unordered_map<ENetPeer*, Target> targets_;  // every target sent to, until it is forgotten
    std::unordered_set<ENetPeer*> backlog_;          // those with something waiting
};

}  // namespace ta::services
