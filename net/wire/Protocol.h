#pragma once
#include <cstdint>
#include <string_view>

#include "net/wire/Messages.h"

namespace ta::net {

// 64-bit FNV-1a over whatever both ends must agree on: template names, the variable and
// remote-call tables (name, id, payload order). Only equality matters; the hash is not a
// secret and not a defence against a hostile peer, just a clean refusal of another build.
class ProtocolHash {
public:
    ProtocolHash& Add(std::string_view text);
    ProtocolHash& Add(std::uint64_t value);
    std::uint64_t Value() const { return hash_; }

private:
    void Byte(std::uint8_t b);
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

enum class HandshakeResult : std::uint8_t { Accepted, WireVersionMismatch, ProtocolMismatch };

const char* HandshakeResultName(HandshakeResult result);

// The host's check of a client's first message.
HandshakeResult CheckConnectionRequest(const ConnectionRequest& request, std::uint64_t localProtocolHash);

}  // namespace ta::net
