#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/serialize/FixedString64Bytes.h"
#include "net/serialize/Streams.h"
#include "net/serialize/WireVec3.h"

namespace ta::net {

// Bumped whenever the framing below changes, so builds that frame differently refuse each
// other at the handshake instead of misreading each other's traffic.
inline constexpr std::uint32_t kWireVersion = 3;

// One message is one transport packet. Bigger ones are refused on both sides.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;
inline constexpr std::size_t kMaxSceneNameBytes = 128;

// The first byte of every packet. 0 is never a kind, so a zeroed buffer is not a message.
enum class MessageKind : std::uint8_t {
    ConnectionRequest = 1,
    ConnectionApproved,
    Disconnect,
    Spawn,
    Despawn,
    VariableUpdate,
    RemoteCall,
    SceneLoad,
    Snapshot,
    TimeSyncPing,
    TimeSyncPong,
    ClientConnected,
    ClientDisconnected,
};
inline constexpr MessageKind kLastMessageKind = MessageKind::ClientDisconnected;

const char* MessageKindName(MessageKind kind);

// Why the sender ends the session; carried by Disconnect just before the transport closes.
enum class CloseReason : std::uint8_t {
    Leaving,           // the client quits
    ServerShutdown,    // the host shuts down
    ProtocolMismatch,  // the handshake found a different wire version or protocol hash
    MalformedTraffic,  // the peer kept sending messages that do not decode
};
inline constexpr CloseReason kLastCloseReason = CloseReason::MalformedTraffic;

const char* CloseReasonName(CloseReason reason);

// Client -> host, first message of a session.
struct ConnectionRequest {
    static constexpr MessageKind kKind = MessageKind::ConnectionRequest;
    std::uint32_t wireVersion = kWireVersion;
    // A hash of everything both ends must agree on beyond the framing (templates, variable
    // and call tables); the upper layer computes it with ProtocolHash.
    std::uint64_t protocolHash = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.U32(m.wireVersion) && s.U64(m.protocolHash);
    }
    bool operator==(const ConnectionRequest&) const = default;
};

// Host -> client: the handshake passed and this is the client's id. The host's network time
// lets the client's clock start close to the host's before the first time-sync answer.
struct ConnectionApproved {
    static constexpr MessageKind kKind = MessageKind::ConnectionApproved;
    std::uint64_t clientId = 0;
    double serverTime = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.clientId) && s.Double(m.serverTime);
    }
    bool operator==(const ConnectionApproved&) const = default;
};

struct Disconnect {
    static constexpr MessageKind kKind = MessageKind::Disconnect;
    CloseReason reason = CloseReason::Leaving;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Enum(m.reason, kLastCloseReason);
    }
    bool operator==(const Disconnect&) const = default;
};

// Host -> clients: create an instance of a registered template (or match one placed in the
// loaded scene) with its current state.
struct Spawn {
    static constexpr MessageKind kKind = MessageKind::Spawn;
    std::uint64_t networkId = 0;
    std::uint32_t templateId = 0;
    // Non-zero for an object placed in the scene: the stable id both ends find it by.
    std::uint64_t sceneObjectId = 0;
    std::uint64_t ownerClientId = 0;
    bool isPlayerObject = false;
    bool destroyWithScene = false;
    WireVec3 position;
    WireQuat rotation;
    // The values of every networked variable, laid out by the upper layer.
    std::vector<std::uint8_t> state;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.networkId) && s.U32(m.templateId) && s.Packed(m.sceneObjectId) &&
               s.Packed(m.ownerClientId) && s.Bool(m.isPlayerObject) && s.Bool(m.destroyWithScene) &&
               s.Vec3(m.position) && s.Quat(m.rotation) && s.Bytes(m.state, kMaxMessageBytes);
    }
    bool operator==(const Spawn&) const = default;
};

struct Despawn {
    static constexpr MessageKind kKind = MessageKind::Despawn;
    std::uint64_t networkId = 0;
    bool destroy = true;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.networkId) && s.Bool(m.destroy);
    }
    bool operator==(const Despawn&) const = default;
};

// A networked object is addressed by its network id and a behaviour by its index among the
// object's networked behaviours; a variable by its registration index within the behaviour.
struct VariableUpdate {
    static constexpr MessageKind kKind = MessageKind::VariableUpdate;
    std::uint64_t networkId = 0;
    std::uint64_t behaviourIndex = 0;
    std::uint64_t variableIndex = 0;
    std::vector<std::uint8_t> value;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.networkId) && s.Packed(m.behaviourIndex) && s.Packed(m.variableIndex) &&
               s.Bytes(m.value, kMaxMessageBytes);
    }
    bool operator==(const VariableUpdate&) const = default;
};

// A server call (client -> host) or a client call (host -> clients). The sender's client id
// is not carried: the host knows it from the connection, and a client call always comes
// from the host.
struct RemoteCall {
    static constexpr MessageKind kKind = MessageKind::RemoteCall;
    std::uint64_t networkId = 0;
    std::uint64_t behaviourIndex = 0;
    std::uint32_t callId = 0;
    std::vector<std::uint8_t> payload;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return SerializeFields(s, m);
    }
    // One field list for this and RemoteCallView.
    template <class S, class Self>
    static bool SerializeFields(S& s, Self& m) {
        return s.Packed(m.networkId) && s.Packed(m.behaviourIndex) && s.U32(m.callId) &&
               s.Bytes(m.payload, kMaxMessageBytes);
    }
    bool operator==(const RemoteCall&) const = default;
};

// A RemoteCall whose payload stays where it is: in the caller's buffer when it is sent, in the
// received packet when it is read. The hot path of calls, without a copy of the payload.
struct RemoteCallView {
    static constexpr MessageKind kKind = MessageKind::RemoteCall;
    std::uint64_t networkId = 0;
    std::uint64_t behaviourIndex = 0;
    std::uint32_t callId = 0;
    std::span<const std::uint8_t> payload;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return RemoteCall::SerializeFields(s, m);
    }
};

inline RemoteCallView ViewOf(const RemoteCall& c) { return {c.networkId, c.behaviourIndex, c.callId, c.payload}; }

// Host -> clients. The next `sceneObjectCount` spawns of objects placed in the scene follow
// it; a client loads the scene once they are all in, so those objects are spawned before
// their first frame.
struct SceneLoad {
    static constexpr MessageKind kKind = MessageKind::SceneLoad;
    std::string sceneName;
    std::uint64_t sceneObjectCount = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.String(m.sceneName, kMaxSceneNameBytes) && s.Packed(m.sceneObjectCount);
    }
    bool operator==(const SceneLoad&) const = default;
};

// One per sender, destination and transform tick, on the unreliable sequenced channel: every
// transform that changed since the state the destination last acknowledged, as a delta against
// that state (see net/sync/SnapshotCodec.h for the body). The host sends each client the
// transforms it does not own; a client sends the host those it owns.
struct Snapshot {
    static constexpr MessageKind kKind = MessageKind::Snapshot;
    // The sender's transform tick: network time x tick rate, rounded down.
    std::uint64_t tick = 0;
    // The newest of the destination's snapshots the sender has received: 0 for none, else
    // zig-zag(tick - that tick) + 1.
    std::uint64_t ack = 0;
    // The snapshot the body is a delta against: 0 for none (absolute values), else tick - its tick.
    std::uint64_t base = 0;
    std::vector<std::uint8_t> body;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.tick) && s.Packed(m.ack) && s.Packed(m.base) && s.Bytes(m.body, kMaxMessageBytes);
    }
    bool operator==(const Snapshot&) const = default;
};

// Client -> host: the client's local time when it sent the ping.
struct TimeSyncPing {
    static constexpr MessageKind kKind = MessageKind::TimeSyncPing;
    double clientTime = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Double(m.clientTime);
    }
    bool operator==(const TimeSyncPing&) const = default;
};

// Host -> client: the ping's time echoed beside the host's network time when it answered.
// The client takes round trip = now - clientTime and host time ~ serverTime + round trip / 2.
struct TimeSyncPong {
    static constexpr MessageKind kKind = MessageKind::TimeSyncPong;
    double clientTime = 0;
    double serverTime = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Double(m.clientTime) && s.Double(m.serverTime);
    }
    bool operator==(const TimeSyncPong&) const = default;
};

// Host -> clients: the table of connected clients, which every peer keeps. A client hears of
// every other client that is connected when it joins and of each one that comes or goes later.
struct ClientConnected {
    static constexpr MessageKind kKind = MessageKind::ClientConnected;
    std::uint64_t clientId = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.clientId);
    }
    bool operator==(const ClientConnected&) const = default;
};

struct ClientDisconnected {
    static constexpr MessageKind kKind = MessageKind::ClientDisconnected;
    std::uint64_t clientId = 0;

    template <class S, class Self>
    static bool Serialize(S& s, Self& m) {
        return s.Packed(m.clientId);
    }
    bool operator==(const ClientDisconnected&) const = default;
};

// Alternatives in MessageKind order.
using Message =
    std::variant<ConnectionRequest, ConnectionApproved, Disconnect, Spawn, Despawn, VariableUpdate,
                 RemoteCall, SceneLoad, Snapshot, TimeSyncPing, TimeSyncPong, ClientConnected,
                 ClientDisconnected>;

MessageKind KindOf(const Message& m);

}  // namespace ta::net
