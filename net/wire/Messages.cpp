/*
 * Gives fixed text for message kinds and close reasons, and finds the kind of a Message from the
 * type it currently holds.
 */
#include "net/wire/Messages.h"

namespace ta::net {

const char* MessageKindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::ConnectionRequest:
            return "connection request";
        case MessageKind::ConnectionApproved:
            return "connection approved";
        case MessageKind::Disconnect:
            return "disconnect";
        case MessageKind::Spawn:
            return "spawn";
        case MessageKind::Despawn:
            return "despawn";
        case MessageKind::VariableUpdate:
            return "variable update";
        case MessageKind::RemoteCall:
            return "remote call";
        case MessageKind::SceneLoad:
            return "scene load";
        case MessageKind::Snapshot:
            return "snapshot";
        case MessageKind::TimeSyncPing:
            return "time sync ping";
        case MessageKind::TimeSyncPong:
            return "time sync pong";
        case MessageKind::ClientConnected:
            return "client connected";
        case MessageKind::ClientDisconnected:
            return "client disconnected";
    }
    // Kind 0 also ends up here, because the enumerators start at 1.
    return "unknown";
}

const char* CloseReasonName(CloseReason reason) {
    switch (reason) {
        case CloseReason::Leaving:
            return "leaving";
        case CloseReason::ServerShutdown:
            return "server shutdown";
        case CloseReason::ProtocolMismatch:
            return "protocol mismatch";
        case CloseReason::MalformedTraffic:
            return "malformed traffic";
    }
    // Zero does not reach this line as it does for message kinds: CloseReason starts at 0, which
    // is Leaving.
    return "unknown";
}

// The variant stores no separate kind; each alternative carries it as a constant, the same one the
// encoder writes as the first byte. The decay is needed because v is a const reference, and a
// reference type has no members to name.
MessageKind KindOf(const Message& m) {
    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::kKind; }, m);
}

}  // namespace ta::net
