#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "net/manager/ClientProtocol.h"
#include "net/manager/HostProtocol.h"
#include "net/manager/NetworkClient.h"
#include "net/manager/NetworkSceneManager.h"
#include "net/manager/NetworkTimeSync.h"
#include "net/manager/SpawnRegistry.h"
#include "net/manager/TransformSync.h"
#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace ta {
class App;
class Scene;
struct Prefab;
}  // namespace ta

namespace ta::net {

class NetworkBehaviour;
class NetworkManager;
class NetworkVariableBase;
struct RemoteCallEntry;

enum class SessionMode : std::uint8_t { Offline, Server, Host, Client };

// The working half of a NetworkManager: one run of the framework from a start to its shutdown,
// driven by the frame (Receive in the network-receive phase, Send in the network-send phase).
// The manager's public face reads it; the framework's parts (objects, variables, calls, scene
// sync, transform sync) talk to each other through it.
class NetworkSession {
public:
    explicit NetworkSession(NetworkManager& manager);
    ~NetworkSession();
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    NetworkManager& Manager() const { return manager_; }
    App& GetApp() const;

    bool Start(SessionMode mode);
    // `notify`: a client reports its own disconnection (not when its manager is being destroyed).
    void Shutdown(bool notify = true);
    void Receive();
    void Send();
    void OnSceneLoaded(Scene& scene);

    SessionMode Mode() const { return mode_; }
    bool IsListening() const { return mode_ != SessionMode::Offline; }
    bool IsServer() const { return mode_ == SessionMode::Server || mode_ == SessionMode::Host; }
    bool IsClient() const { return mode_ == SessionMode::Client || mode_ == SessionMode::Host; }
    bool IsHost() const { return mode_ == SessionMode::Host; }
    bool IsConnectedClient() const;
    // True while Shutdown takes the session down: nothing more is sent or run.
    bool ShuttingDown() const { return shuttingDown_; }
    std::uint64_t LocalClientId() const { return localClientId_; }
    void SetLocalClientId(std::uint64_t id) { localClientId_ = id; }
    // Bumped by every start and end, so a loop can tell that a handler ended its session.
    std::uint64_t Generation() const { return generation_; }

    // Connected clients, on every peer.
    const std::map<std::uint64_t, NetworkClient>& Clients() const { return clients_; }
    void AddClient(std::uint64_t clientId);
    void RemoveClient(std::uint64_t clientId);
    // Returns the client's previous player object, if it had another.
    NetworkObject* SetPlayerObject(std::uint64_t clientId, NetworkObject& object);
    void ForgetPlayerObject(const NetworkObject& object);
    // Host: spawns the player template as this client's player object.
    void SpawnPlayerObject(std::uint64_t clientId);

    double LocalClock() const;
    double NetworkTime() const { return time_.Time(LocalClock()); }
    double TickInterval() const;
    ITransport* Transport() const { return transport_; }

    // Messages. On the host, to connected clients (never to itself).
    void SendToClient(std::uint64_t clientId, const Message& m, Channel channel = Channel::ReliableOrdered);
    void SendToClients(const Message& m, Channel channel = Channel::ReliableOrdered,
                       std::optional<std::uint64_t> except = std::nullopt);
    void SendToServer(const Message& m, Channel channel = Channel::ReliableOrdered);
    void SendToPeer(PeerId peer, const Message& m, Channel channel = Channel::ReliableOrdered);
    // Calls, on the reliable channel, without a copy of their payload.
    void SendToServer(const RemoteCallView& call);
    void SendToClients(const RemoteCallView& call);
    // The session's one buffer for the payload of a call being sent, emptied. Reused by every
    // send: a call body run inside a send (the host calling itself) may send again only once
    // the payload it was given has been read, which is before the body runs.
    ByteWriter& CallPayload() {
        callPayload_.Clear();
        return callPayload_;
    }

    const Prefab* FindNetworkPrefab(std::uint32_t templateId) const;
    // What both ends must agree on beyond the framing: the names of the network templates.
    std::uint64_t LocalProtocolHash() const;
    // A spawned behaviour with variables or calls whose class the manager does not declare
    // while it declares others: a warning, once per class and run.
    void CheckDeclared(const NetworkBehaviour& behaviour);

    // Logs of the framework, shown by the manager's log level.
    void LogError(std::string_view text) const;
    void LogWarning(std::string_view text) const;
    void LogDeveloper(std::string_view text) const;
    // A message from that peer was dropped; a peer that keeps sending them is cut off.
    void MalformedFrom(std::uint64_t clientId, std::string_view why);

    // Runs a call's body. `local`: the host calling itself, inside the sender's call.
    void RunServerRpc(NetworkBehaviour& behaviour, const RemoteCallEntry& call, std::span<const std::uint8_t> payload,
                      std::uint64_t sender, bool local);
    void RunClientRpc(NetworkBehaviour& behaviour, const RemoteCallEntry& call, std::span<const std::uint8_t> payload,
                      bool local);
    // The spawned object a received message names; nothing (traced for developers) when it is
    // not spawned here, as happens when it was despawned while the message travelled.
    NetworkObject* Target(std::uint64_t networkId, std::string_view what) const;
    // True (traced for developers) when a received message names a behaviour of that object that
    // was destroyed here while the message travelled: dropped like one for a despawned object,
    // not counted as malformed.
    bool BehaviourGone(const NetworkObject& object, std::uint64_t behaviourIndex,
                       std::string_view what) const;
    // Takes over a received value (already checked) and raises its change event.
    void ApplyReceived(NetworkVariableBase& variable, std::span<const std::uint8_t> value);
    // A variable took a new value on this peer: send it where it must go.
    void VariableWritten(const NetworkVariableBase& variable);
    // The host forwards a value a client wrote to the other clients that may read it.
    void ForwardVariable(const NetworkVariableBase& variable, const VariableUpdate& update, std::uint64_t except);

    SpawnRegistry& Spawns() { return spawns_; }
    NetworkSceneManager& Scenes() { return scenes_; }
    TransformSync& Transforms() { return transforms_; }
    NetworkTimeSync& Time() { return time_; }
    HostProtocol& Host() { return host_; }
    ClientProtocol& Client() { return client_; }

    // Ends a client's session after its connection ended or failed, reporting its id.
    void EndClientSession(std::string_view why);
    // Raises a connect or disconnect notification; a handler's exception is logged as unhandled.
    void Notify(const Signal<std::uint64_t>& signal, std::uint64_t clientId);

private:
    // Runs a call's body; false when the payload is not exactly its fields. A received call's
    // exception is logged as unhandled; the host's call to itself lets it reach the caller.
    bool Invoke(const RemoteCallEntry& call, std::span<const std::uint8_t> payload, std::uint64_t sender, bool local);
    void TearDown();
    void SpawnPlacedObjects(Scene& scene);
    // Encodes into the send buffer; false (logged) when it is too large to send.
    template <class M>
    bool EncodeForSend(const M& m);
    template <class M>
    void ToPeer(PeerId peer, const M& m, Channel channel);
    template <class M>
    void ToClients(const M& m, Channel channel, std::optional<std::uint64_t> except);

    NetworkManager& manager_;
    SessionMode mode_ = SessionMode::Offline;
    bool shuttingDown_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t localClientId_ = 0;
    ITransport* transport_ = nullptr;
    std::map<std::uint64_t, NetworkClient> clients_;
    ByteWriter sendBuffer_;
    ByteWriter callPayload_;
    std::set<std::string, std::less<>> undeclaredWarned_;

    SpawnRegistry spawns_;
    NetworkSceneManager scenes_;
    TransformSync transforms_;
    NetworkTimeSync time_;
    HostProtocol host_;
    ClientProtocol client_;
};

}  // namespace ta::net
