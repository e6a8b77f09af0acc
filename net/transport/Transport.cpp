/*
 * Builds the three kinds of transport event and turns disconnect reasons and send results into
 * short fixed text. Each factory fills in the fields its event type uses and leaves the others at
 * their defaults, so a reader must look at the type before it trusts channel, data or reason.
 */
#include "net/transport/Transport.h"

namespace ta::net {

TransportEvent TransportEvent::Connected(PeerId peer) {
    // The defaults say Data and RemoteClosed, so the type must be set here, and reason stays
    // RemoteClosed without meaning anything.
    TransportEvent e;
    e.type = TransportEventType::Connected;
    e.peer = peer;
    return e;
}

TransportEvent TransportEvent::Data(PeerId peer, Channel channel, PacketBytes data) {
    TransportEvent e;
    e.type = TransportEventType::Data;
    e.peer = peer;
    e.channel = channel;
    e.data = std::move(data);
    return e;
}

TransportEvent TransportEvent::Disconnected(PeerId peer, DisconnectReason reason) {
    TransportEvent e;
    e.type = TransportEventType::Disconnected;
    e.peer = peer;
    e.reason = reason;
    return e;
}

const char* DisconnectReasonName(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::LocalRequest:
            return "local request";
        case DisconnectReason::RemoteClosed:
            return "remote closed";
        case DisconnectReason::Timeout:
            return "timeout";
        case DisconnectReason::ConnectFailed:
            return "connect failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

const char* SendResultName(SendResult result) {
    switch (result) {
        case SendResult::Sent:
            return "sent";
        case SendResult::NotRunning:
            return "not running";
        case SendResult::UnknownPeer:
            return "unknown peer";
        case SendResult::TooLarge:
            return "too large";
    }
    return "unknown";
}

}  // namespace ta::net
