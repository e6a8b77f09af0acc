/*
 * Gathers the events a transport hands out into one growing list and offers filtered copies of it,
 * by event type or as the texts received on one channel.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

namespace ta::net::test {

// Drains a transport after each Update and keeps what came out, for asserting on.
struct EventLog {
    std::vector<TransportEvent> events;

    // Polls until nothing is left, appending in the order received, which Of and Texts keep.
    void Drain(ITransport& t) {
        while (auto e = t.Poll()) events.push_back(std::move(*e));
    }
    std::vector<TransportEvent> Of(TransportEventType type) const {
        std::vector<TransportEvent> out;
        for (const auto& e : events) {
            if (e.type == type) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> Texts(Channel channel) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.type == TransportEventType::Data && e.channel == channel)
                out.emplace_back(e.data.begin(), e.data.end());
        }
        return out;
    }
    void Clear() { events.clear(); }
};

// Turns a text into a packet, the reverse of what Texts does.
inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace ta::net::test
