/*
 * Queues packets per target and source in front of ENet: one goes straight out while its target
 * has room, otherwise it waits. Pump hands the waiting ones over, one per source in turn, so a
 * busy source cannot starve the others at the same target. A target's entry, with its count of
 * packets handed to ENet, outlives its queues and goes only with Forget.
 */
#include "services/server/RelayOutbox.h"

namespace ta::services {

RelayOutbox::~RelayOutbox() {
    while (!targets_.empty()) Forget(targets_.begin()->first);
}

void RelayOutbox::Release(ENetPacket* packet) {
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

bool RelayOutbox::OverBound(const SourceQueue& q) const {
    return q.items.size() >= settings_.sourceBoundPackets || q.bytes >= settings_.sourceBoundBytes;
}

bool RelayOutbox::RoomInEnet(ENetPeer* target, Target& t) const {
    // The count falls back to zero only once ENet's outgoing list is empty, so a partly sent batch
    // still uses up the budget.
    if (enet_list_empty(&target->outgoingCommands)) t.handedSinceEmpty = 0;
    return t.handedSinceEmpty < settings_.handOffBudget;
}

RelayOutbox::Result RelayOutbox::Send(ENetPeer* target, std::uint32_t source, std::uint8_t channel,
                                      ENetPacket* packet, TimePoint now) {
    Target& t = targets_[target];
    // While anything waits, a new packet must wait too, or it would overtake older ones.
    if (t.waiting == 0 && !t.disconnectWhenDrained && RoomInEnet(target, t)) {
        if (enet_peer_send(target, channel, packet) != 0) return Result::Refused;
        ++t.handedSinceEmpty;
        return Result::Sent;
    }
    SourceQueue& q = t.sources[source];
    // Reliable packets are held even over the bound, so a queue can outgrow it; Overflows reports
    // those that do.
    if (OverBound(q) && !(packet->flags & ENET_PACKET_FLAG_RELIABLE)) return Result::Dropped;
    // The outbox's own reference keeps the packet alive while it waits, also when one packet is
    // queued for several targets.
    ++packet->referenceCount;
    q.items.push_back({packet, channel});
    q.bytes += packet->dataLength;
    ++t.waiting;
    backlog_.insert(target);
    if (OverBound(q) && !q.overSince) q.overSince = now;
    return Result::Held;
}

void RelayOutbox::HandOff(ENetPeer* target, Target& t) {
    while (t.waiting > 0 && RoomInEnet(target, t)) {
        // The next source in turn that has something waiting, wrapping around.
        auto it = t.sources.lower_bound(t.next);
        while (it != t.sources.end() && it->second.items.empty()) ++it;
        if (it == t.sources.end()) {
            it = t.sources.begin();
            while (it->second.items.empty()) ++it;
        }
        SourceQueue& q = it->second;
        const Held held = q.items.front();
        q.items.pop_front();
        q.bytes -= held.packet->dataLength;
        --t.waiting;
        if (!OverBound(q)) q.overSince.reset();
        // With sources 3 and 7 waiting, serving 3 sets next to 4, so 7 follows; then 8 finds none
        // and wraps to 3.
        t.next = it->first + 1;
        if (enet_peer_send(target, held.channel, held.packet) == 0) ++t.handedSinceEmpty;
        // After a successful send ENet holds its own reference; after a failed one this may free
        // the packet.
        Release(held.packet);
        if (q.items.empty()) t.sources.erase(it);
    }
}

void RelayOutbox::Pump() {
    for (auto it = backlog_.begin(); it != backlog_.end();) {
        ENetPeer* target = *it;
        Target& t = targets_.at(target);
        HandOff(target, t);
        if (t.waiting > 0) {
            ++it;
            continue;
        }
        // Also clears targets that Discard emptied, since it leaves them in the backlog.
        it = backlog_.erase(it);
        if (t.disconnectWhenDrained) {
            t.disconnectWhenDrained = false;
            enet_peer_disconnect_later(target, 0);
        }
    }
}

void RelayOutbox::DisconnectWhenDrained(ENetPeer* target) {
    const auto it = targets_.find(target);
    if (it == targets_.end() || it->second.waiting == 0) {
        enet_peer_disconnect_later(target, 0);
        return;
    }
    it->second.disconnectWhenDrained = true;
}

void RelayOutbox::Forget(ENetPeer* target) {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& [source, q] : it->second.sources)
        for (const Held& held : q.items) Release(held.packet);
    backlog_.erase(target);
    targets_.erase(it);
}

void RelayOutbox::Discard(ENetPeer* target, std::uint32_t source) {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    const auto q = it->second.sources.find(source);
    if (q == it->second.sources.end()) return;
    for (const Held& held : q->second.items) Release(held.packet);
    it->second.waiting -= q->second.items.size();
    it->second.sources.erase(q);
}

std::vector<RelayOutbox::Overflow> RelayOutbox::Overflows(TimePoint now) const {
    std::vector<Overflow> out;
    for (ENetPeer* target : backlog_) {
        for (const auto& [source, q] : targets_.at(target).sources) {
            const bool long_over = q.overSince && now - *q.overSince >= settings_.overBoundGrace;
            // Twice the bound is reported at once, without the grace time: with a bound of 100
            // packets, at 200.
            const bool far_over = q.items.size() >= 2 * settings_.sourceBoundPackets ||
                                  q.bytes >= 2 * settings_.sourceBoundBytes;
            if (long_over || far_over) out.push_back({target, source});
        }
    }
    return out;
}

std::size_t RelayOutbox::Waiting() const {
    std::size_t n = 0;
    for (ENetPeer* target : backlog_) n += targets_.at(target).waiting;
    return n;
}

}  // namespace ta::services
