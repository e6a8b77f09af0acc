/*
 * Builds a running hash from texts and integers and compares a client's wire version and hash with
 * the host's own. Both ends must add the same items in the same order, since each byte changes the
 * state that the next one meets.
 */
#include "net/wire/Protocol.h"

namespace ta::net {

void ProtocolHash::Byte(std::uint8_t b) {
    hash_ ^= b;
    hash_ *= 0x100000001b3ull;
}

ProtocolHash& ProtocolHash::Add(std::string_view text) {
    // The length first, so that ("ab", "c") and ("a", "bc") differ.
    Add(static_cast<std::uint64_t>(text.size()));
    for (char c : text) Byte(static_cast<std::uint8_t>(c));
    return *this;
}

ProtocolHash& ProtocolHash::Add(std::uint64_t value) {
    // Shifting sends the lowest byte first on any machine: 0x0102 feeds 02, 01 and then six zeros.
    for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

const char* HandshakeResultName(HandshakeResult result) {
    switch (result) {
        case HandshakeResult::Accepted:
            return "accepted";
        case HandshakeResult::WireVersionMismatch:
            return "wire version mismatch";
        case HandshakeResult::ProtocolMismatch:
            return "protocol mismatch";
    }
    return "unknown";
}

HandshakeResult CheckConnectionRequest(const ConnectionRequest& request, std::uint64_t localProtocolHash) {
    // Checked first, so a request that differs in both respects reports the wire version.
    if (request.wireVersion != kWireVersion) return HandshakeResult::WireVersionMismatch;
    if (request.protocolHash != localProtocolHash) return HandshakeResult::ProtocolMismatch;
    return HandshakeResult::Accepted;
}

}  // namespace ta::net
