#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkVariable.h"
#include "net/objects/RemoteCall.h"

namespace ta::net {

class ProtocolHash;

// What two builds must agree on about one networked class: its type name, its variables in
// registration order (their index is that order) and its calls. The protocol hash covers it,
// so builds whose tables differ refuse each other at the handshake.
struct NetworkClassTable {
    struct Variable {
        std::string name;
        std::string type;  // the encoding's name (WireTypeName)
        NetworkVariableReadPermission read = NetworkVariableReadPermission::Everyone;
        NetworkVariableWritePermission write = NetworkVariableWritePermission::Server;
    };
    struct Call {
        std::string name;
        std::uint32_t id = 0;
        RpcDirection direction = RpcDirection::ServerRpc;
        bool requireOwnership = false;
        std::string fields;  // the fields' encodings in payload order, "f32, f32"
    };

    std::string typeName;
    std::vector<Variable> variables;
    std::vector<Call> calls;  // by id: the order of registration does not reach the wire
    // What went wrong while registering (a variable registered twice, a call id taken).
    std::vector<std::string> errors;

    void AddTo(ProtocolHash& hash) const;
};

// The tables of a behaviour, registering it first if it was not yet.
NetworkClassTable DescribeNetworkClass(NetworkBehaviour& behaviour);

// The tables of class T from an instance of its own that is attached to no object: T's
// registration must only register (no object, no App is there to reach).
template <class T>
NetworkClassTable DescribeNetworkClass() {
    T probe;
    return DescribeNetworkClass(static_cast<NetworkBehaviour&>(probe));
}

}  // namespace ta::net
