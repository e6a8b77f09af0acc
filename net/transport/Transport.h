#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "net/transport/PacketBytes.h"

namespace ta::net {

// A connection as one transport names it. A server numbers its clients from 1 and never
// reuses a number within one run, so a stale id cannot reach a newer peer; on a client the
// one connection, to the server, is kServerPeer.
using PeerId = std::uint32_t;
inline constexpr PeerId kServerPeer = 0;

enum class Channel : std::uint8_t {
    ReliableOrdered,      // every packet arrives, once, in send order
    UnreliableSequenced,  // may be lost; a packet older than one already delivered is dropped
};
inline constexpr std::size_t kChannelCount = 2;

enum class TransportState : std::uint8_t {
    Stopped,
    Listening,   // server: accepting connections
    Connecting,  // client: waiting for the server's answer
    Connected,   // client: the connection stands
};

enum class DisconnectReason : std::uint8_t {
    LocalRequest,   // this side called DisconnectPeer
    RemoteClosed,   // the other side closed or shut down
    Timeout,        // the other side stopped answering
    ConnectFailed,  // a client's connection never came up (no server there, refused)
};

const char* DisconnectReasonName(DisconnectReason reason);

enum class TransportEventType : std::uint8_t { Connected, Data, Disconnected };

struct TransportEvent {
    TransportEventType type = TransportEventType::Data;
    PeerId peer = kServerPeer;
    Channel channel = Channel::ReliableOrdered;                // Data only
    PacketBytes data;                                          // Data only
    DisconnectReason reason = DisconnectReason::RemoteClosed;  // Disconnected only

    static TransportEvent Connected(PeerId peer);
    static TransportEvent Data(PeerId peer, Channel channel, PacketBytes data);
    static TransportEvent Data(PeerId peer, Channel channel, std::vector<std::uint8_t> data) {
        return Data(peer, channel, PacketBytes(std::move(data)));
    }
    static TransportEvent Disconnected(PeerId peer, DisconnectReason reason);
};

enum class SendResult : std::uint8_t { Sent, NotRunning, UnknownPeer, TooLarge };

const char* SendResultName(SendResult result);

enum class TransportLogLevel : std::uint8_t { Info, Warning, Error };
// Where a transport says what went wrong beyond a return value (a bind failure, a dropped
// packet). Optional: a transport without one stays silent.
using TransportLog = std::function<void(TransportLogLevel, std::string_view)>;

// What NetworkManager drives once per frame:
//
//     transport.Update(now);                    // receive
//     while (auto e = transport.Poll()) ...     // connected / data / disconnected, in order
//     transport.Send(peer, channel, bytes);     // any time in the frame
//     transport.Flush();                        // end of the frame's send phase
//
// Where to listen or connect is each implementation's own configuration, set before
// StartServer or StartClient, so the caller does not care which transport it has.
//
// Every Connected event is followed, sooner or later, by exactly one Disconnected event for
// the same peer, except after Shutdown, which ends everything without further events.
// A failed connect gives one Disconnected(ConnectFailed) and no Connected.
// After the client's connection ends the transport is Stopped and can be started again.
class ITransport {
public:
    virtual ~ITransport() = default;

    // False (with a log line) when it cannot start, e.g. the address is taken or it runs already.
    virtual bool StartServer() = 0;
    // False when it cannot even try; a connection that fails later is reported by an event.
    virtual bool StartClient() = 0;

    // `now` is the caller's clock in seconds; transports that simulate the network run on it.
    virtual void Update(double now) = 0;
    virtual std::optional<TransportEvent> Poll() = 0;

    virtual SendResult Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Pushes what Send queued onto the wire now rather than at the next Update.
    virtual void Flush() = 0;

    // Closes one connection after what was already sent to it; Disconnected(LocalRequest)
    // follows here, Disconnected(RemoteClosed) on the other side.
    virtual void DisconnectPeer(PeerId peer) = 0;
    // Delivers what was queued, closes every connection and stops. The other sides see
    // Disconnected(RemoteClosed).
    virtual void Shutdown() = 0;

    virtual TransportState State() const = 0;
    // Seconds; nullopt for a peer that is not connected.
    virtual std::optional<double> RoundTripTime(PeerId peer) const = 0;
    // The largest packet Send accepts.
    virtual std::size_t MaxPacketSize() const = 0;
};

}  // namespace ta::net
