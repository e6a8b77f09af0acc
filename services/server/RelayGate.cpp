#include "services/server/RelayGate.h"

#include <enet/protocol.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ta::services {
namespace {

constexpr std::size_t kMinVisibleSlots = 16;

}  // namespace

RelayGate::RelayGate(AllocationStore& allocations, const Clock& clock, Duration admissionTime)
    : allocations_(allocations), clock_(clock), admissionTime_(admissionTime) {}

void RelayGate::Attach(ENetHost* host) {
    host_ = host;
    limit_ = host->peerCount;
    visible_ = std::min(limit_, kMinVisibleSlots);
    host->peerCount = visible_;
}

void RelayGate::Detach() {
    if (host_) host_->peerCount = limit_;
    host_ = nullptr;
}

std::uint64_t RelayGate::Key(const ENetAddress& address) {
    return static_cast<std::uint64_t>(address.host) << 16 | address.port;
}

bool RelayGate::Intercept(ENetHost* host) {
    const ByteView datagram(host->receivedData, host->receivedDataLength);
    if (relay::IsHello(datagram)) {
        OnHello(host->receivedAddress, datagram, clock_.Now());
        return true;
    }
    if (datagram.size() < 2) return true;
    enet_uint16 header = 0;
    std::memcpy(&header, datagram.data(), sizeof header);
    header = ENET_NET_TO_HOST_16(header);
    const enet_uint16 peerId =
        header & static_cast<enet_uint16>(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    // Only a datagram addressed to no peer yet can make ENet give out a slot (or answer at all).
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
    if (AdmitConnect(host->receivedAddress, datagram, clock_.Now())) return false;
    ++droppedConnects_;
    return true;
}

void RelayGate::OnHello(const ENetAddress& from, ByteView datagram, TimePoint now) {
    const auto bind = relay::DecodeHello(datagram);
    if (!bind || !allocations_.Verify(*bind, now)) return;
    const std::uint64_t key = Key(from);
    // A grant admits one address: a newer hello (a retry from a new port) replaces the older one, but
    // not while the connection the older one let in lives. A hello names no source, so a copy of it
    // sent from elsewhere (spoofed or not) must not buy a slot per copy.
    if (const auto old = byGrant_.find(bind->request.allocationId); old != byGrant_.end() && old->second != key) {
        if (HoldsConnection(old->second)) return;
        admissions_.erase(old->second);
    }
    byGrant_[bind->request.allocationId] = key;
    Admission& admission = admissions_[key];
    if (admission.grant != bind->request.allocationId) {
        // This address held another grant's admission: that grant no longer has one.
        if (const auto other = byGrant_.find(admission.grant); other != byGrant_.end() && other->second == key)
            byGrant_.erase(other);
        admission = Admission{};
    }
    admission.grant = bind->request.allocationId;
    admission.expires = now + admissionTime_;
}

bool RelayGate::AdmitConnect(const ENetAddress& from, ByteView datagram, TimePoint now) {
    const auto it = admissions_.find(Key(from));
    if (it == admissions_.end() || now >= it->second.expires) return false;
    enet_uint16 header = 0;
    std::memcpy(&header, datagram.data(), sizeof header);
    const std::size_t headerSize =
        (ENET_NET_TO_HOST_16(header) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    if (datagram.size() < headerSize + sizeof(ENetProtocolConnect)) return false;
    ENetProtocolConnect connect;
    std::memcpy(&connect, datagram.data() + headerSize, sizeof connect);
    if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
    // One connection per admission: ENet resends the same connect (same id) until it is answered.
    Admission& admission = it->second;
    if (admission.connectSeen && admission.connectId != connect.connectID) return false;
    if (!admission.connectSeen) EnsureFreeSlot();
    admission.connectSeen = true;
    admission.connectId = connect.connectID;
    return true;
}

bool RelayGate::HoldsConnection(std::uint64_t key) const {
    const auto it = admissions_.find(key);
    if (it == admissions_.end() || !it->second.connectSeen || !host_) return false;
    for (std::size_t i = 0; i < visible_; ++i) {
        const ENetPeer& peer = host_->peers[i];
        // One on its way out (the relay or the peer ending it, maybe for a retry) no longer counts.
        const bool live = peer.state >= ENET_PEER_STATE_CONNECTING && peer.state <= ENET_PEER_STATE_CONNECTED;
        if (live && Key(peer.address) == key) return true;
    }
    return false;
}

void RelayGate::EnsureFreeSlot() {
    if (!host_) return;
    const auto free = [&](std::size_t i) { return host_->peers[i].state == ENET_PEER_STATE_DISCONNECTED; };
    for (std::size_t i = 0; i < visible_; ++i)
        if (free(i)) return;
    visible_ = std::min(limit_, visible_ * 2);
    host_->peerCount = visible_;
}

void RelayGate::Sweep(TimePoint now) {
    std::erase_if(admissions_, [&](const auto& entry) {
        if (now < entry.second.expires) return false;
        if (const auto g = byGrant_.find(entry.second.grant); g != byGrant_.end() && g->second == entry.first)
            byGrant_.erase(g);
        return true;
    });
    if (!host_) return;
    // Halve while the upper half is all free: ENet fills the lowest free slot first.
    while (visible_ / 2 >= kMinVisibleSlots) {
        const std::size_t half = visible_ / 2;
        bool upperFree = true;
        for (std::size_t i = half; i < visible_ && upperFree; ++i)
            upperFree = host_->peers[i].state == ENET_PEER_STATE_DISCONNECTED;
        if (!upperFree) break;
        visible_ = half;
        host_->peerCount = visible_;
    }
}

std::size_t RelayGate::TakeDroppedConnects() {
    return std::exchange(droppedConnects_, 0);
}

}  // namespace ta::services
