/*
 * Moves packets between endpoints in one process through one arrival-time heap per endpoint.
 * Register hands out an id that Listen can tie to an address, Post files a packet under its
 * receiver, and Take releases it once the caller's time reaches its arrival time. The maps have no
 * lock, so the calls must not overlap.
 */
#include "net/transport/LoopbackHub.h"

#include <algorithm>

namespace ta::net {
namespace {

// std heaps keep the largest on top; "later" as the order puts the earliest there.
template <class P>
bool Later(const P& a, const P& b) {
    // At 0.2 s a packet is later than one at 0.1 s whatever their orders; at equal times order 7
    // is later than order 3.
    return a.deliverAt != b.deliverAt ? a.deliverAt > b.deliverAt : a.order > b.order;
}

}  // namespace

std::size_t LoopbackHub::InFlight() const {
    std::size_t n = 0;
    for (const auto& [id, e] : endpoints_) n += e.inbox.size();
    return n;
}

LoopbackHub::EndpointId LoopbackHub::Register(double meanOneWay) {
    const EndpointId id = nextEndpoint_++;
    endpoints_[id].meanOneWay = meanOneWay;
    return id;
}

void LoopbackHub::Unregister(EndpointId id) {
    // Without this the address would stay taken and FindListener would return a dead id.
    Unlisten(id);
    endpoints_.erase(id);
}

bool LoopbackHub::Listen(const std::string& address, EndpointId id) {
    return listeners_.emplace(address, id).second;
}

void LoopbackHub::Unlisten(EndpointId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.second == id; });
}

std::optional<LoopbackHub::EndpointId> LoopbackHub::FindListener(const std::string& address) const {
    const auto it = listeners_.find(address);
    if (it == listeners_.end()) return std::nullopt;
    return it->second;
}

void LoopbackHub::Post(EndpointId to, Packet packet) {
    const auto it = endpoints_.find(to);
    if (it == endpoints_.end()) return;
    packet.order = nextOrder_++;
    auto& inbox = it->second.inbox;
    inbox.push_back(std::move(packet));
    std::push_heap(inbox.begin(), inbox.end(), Later<Packet>);
}

std::optional<LoopbackHub::Packet> LoopbackHub::Take(EndpointId id, double now) {
    const auto it = endpoints_.find(id);
    if (it == endpoints_.end()) return std::nullopt;
    auto& inbox = it->second.inbox;
    // The front is the earliest packet, so if it is not due, nothing behind it is.
    if (inbox.empty() || inbox.front().deliverAt > now) return std::nullopt;
    std::pop_heap(inbox.begin(), inbox.end(), Later<Packet>);
    Packet p = std::move(inbox.back());
    inbox.pop_back();
    return p;
}

std::vector<LoopbackHub::Packet> LoopbackHub::TakeAll(EndpointId id) {
    const auto it = endpoints_.find(id);
    if (it == endpoints_.end()) return {};
    auto all = std::move(it->second.inbox);
    it->second.inbox.clear();
    // Swapped arguments turn "later" into "earlier", so the result runs in arrival order.
    std::sort(all.begin(), all.end(), [](const Packet& a, const Packet& b) { return Later(b, a); });
    return all;
}

std::optional<double> LoopbackHub::MeanOneWay(EndpointId id) const {
    const auto it = endpoints_.find(id);
    if (it == endpoints_.end()) return std::nullopt;
    return it->second.meanOneWay;
}

}  // namespace ta::net
