/*
 * Runs one peer's session from start to teardown and carries traffic between the transport and the
 * networked objects. Receive hands transport events to the host half or the client half, depending
 * on the role, then checks timeouts and advances the followed transforms; Send ticks the
 * transforms, pings and flushes. Outgoing messages share one encode buffer, and received calls and
 * values run with exceptions caught and reported. Since callbacks can end or restart the session
 * midway, a generation counter, raised by each start and teardown, tells the running code to stop.
 */
#include "net/manager/NetworkSession.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <type_traits>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSystem.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"
#include "net/wire/MessageCodec.h"
#include "net/wire/Protocol.h"

namespace ta::net {

NetworkSession::NetworkSession(NetworkManager& manager)
    : manager_(manager),
      spawns_(*this),
      scenes_(*this),
      transforms_(*this),
      host_(*this),
      client_(*this) {}

NetworkSession::~NetworkSession() = default;

App& NetworkSession::GetApp() const { return manager_.app(); }

double NetworkSession::LocalClock() const { return GetApp().time.realtimeSinceStartup; }

// A tick rate of 0 counts as 1, which avoids a division by zero; 20 gives 0.05 seconds.
double NetworkSession::TickInterval() const { return 1.0 / std::max<std::uint32_t>(1, manager_.tickRate); }

bool NetworkSession::IsConnectedClient() const {
    return IsHost() || (mode_ == SessionMode::Client && client_.Approved());
}

// The session's own state changes only after the transport has started, so a refused start leaves
// the mode and generation as they were.
bool NetworkSession::Start(SessionMode mode) {
    App& app = GetApp();
    if (IsListening()) {
        LogError("Cannot start the network: it is running already");
        return false;
    }
    NetworkTransport* component = manager_.networkTransport;
    if (component == nullptr) component = manager_.gameObject().GetComponent<NetworkTransport>();
    if (component == nullptr) {
        LogError("Cannot start the network: the NetworkManager's object has no transport component");
        return false;
    }
    ITransport& transport = component->Transport();
    if (!(mode == SessionMode::Client ? transport.StartClient() : transport.StartServer())) {
        LogError("Cannot start the network: the transport did not start");
        return false;
    }
    transport_ = &transport;
    mode_ = mode;
    ++generation_;
    // A client holds the server's id until the host assigns one, so a connection that fails before
    // then is reported with this id.
    localClientId_ = kServerClientId;
    undeclaredWarned_.clear();
    // Only a root object is moved; a manager placed under a parent stays in its scene.
    if (manager_.dontDestroy && manager_.transform().parent() == nullptr) app.DontDestroyOnLoad(manager_.gameObject());
    if (mode == SessionMode::Client) {
        time_.StartClient(LocalClock());
        // The client's part of the start ends here: approval comes later, through the events that
        // Receive handles.
        client_.Begin();
        return true;
    }
    time_.StartHost(LocalClock());
    // Remembered because the spawns below can run hooks that shut the session down or start
    // another.
    const auto generation = generation_;
    // The host's entry goes in before the placed objects spawn, so code run by those spawns
    // already finds client 0 in the list.
    if (mode == SessionMode::Host) AddClient(kServerClientId);
    for (Scene* scene : app.loadedScenes()) SpawnPlacedObjects(*scene);
    // If this start made the generation 5 and a hook then shut down, it is 6 by now, and neither
    // the player object nor the callback follows. The same test is repeated after the player
    // spawn, which can run hooks too.
    if (mode == SessionMode::Host && generation == generation_) {
        SpawnPlayerObject(kServerClientId);
        if (generation == generation_) Notify(manager_.OnClientConnectedCallback, kServerClientId);
    }
    return true;
}

void NetworkSession::SpawnPlacedObjects(Scene& scene) {
    for (NetworkObject* object : GetApp().Get<NetworkSystem>().PlacedIn(scene))
        spawns_.SpawnObject(*object, kServerClientId, false, true);
}

void NetworkSession::Shutdown(bool notify) {
    // A despawn hook that calls Shutdown during TearDown returns here, so the teardown is not
    // entered twice.
    if (!IsListening() || shuttingDown_) return;
    const bool client = notify && mode_ == SessionMode::Client;
    // Taken now because TearDown resets the local id before the callback is sent.
    const std::uint64_t id = localClientId_;
    if (IsServer()) {
        // The goodbye must be handed over before the transport shuts down. A client that was never
        // approved sends none.
        SendToClients(Disconnect{CloseReason::ServerShutdown});
    } else if (client_.Approved()) {
        SendToServer(Disconnect{CloseReason::Leaving});
    }
    transport_->Shutdown();
    TearDown();
    // Sent last, when the session is already offline, so a handler may start a new one without
    // being refused as running.
    if (client) Notify(manager_.OnClientDisconnectCallback, id);
}

// Ends a client's session from the network side and always reports it, unlike Shutdown, which can
// be told to stay silent. Does nothing on a server or while a teardown is under way.
void NetworkSession::EndClientSession(std::string_view why) {
    if (mode_ != SessionMode::Client || shuttingDown_) return;
    const std::uint64_t id = localClientId_;
    LogDeveloper("Disconnected from the host: " + std::string(why));
    // The transport may have stopped by itself already, in which case it is not shut down again.
    if (transport_ != nullptr && transport_->State() != TransportState::Stopped) transport_->Shutdown();
    TearDown();
    Notify(manager_.OnClientDisconnectCallback, id);
}

void NetworkSession::TearDown() {
    // While this is set, despawn hooks cannot enter Shutdown again, Send does nothing, and
    // variable writes are not sent.
    shuttingDown_ = true;
    // Hooks still see the roles they ran under (an owner unsubscribes its input).
    spawns_.DespawnAll();
    clients_.clear();
    host_.Reset();
    client_.Reset();
    scenes_.Reset();
    transforms_.Clear();
    time_.Reset();
    // The role, the local id and the transport are cleared only after the despawns, which still
    // rely on them.
    mode_ = SessionMode::Offline;
    localClientId_ = kServerClientId;
    transport_ = nullptr;
    // Tells a Receive or Start further up the stack that its session is over, before it uses the
    // transport pointer cleared above.
    ++generation_;
    shuttingDown_ = false;
}

void NetworkSession::Receive() {
    if (transport_ == nullptr) return;
    const auto generation = generation_;
    transport_->Update(LocalClock());
    // Handling an event can end the session and clear transport_, so the generation is compared
    // before each Poll. Events left in the queue are not handed to a session started in the
    // meantime.
    while (generation == generation_) {
        auto event = transport_->Poll();
        if (!event) break;
        const bool server = IsServer();
        switch (event->type) {
            case TransportEventType::Connected:
                server ? host_.OnConnected(event->peer) : client_.OnConnected();
                break;
            case TransportEventType::Data:
                server ? host_.OnData(event->peer, event->data) : client_.OnData(event->data);
                break;
            case TransportEventType::Disconnected:
                server ? host_.OnDisconnected(event->peer, event->reason) : client_.OnDisconnected(event->reason);
                break;
        }
    }
    // The loop also ends when an event closed the session; transport_ may then be null, and the
    // next test dereferences it.
    if (generation != generation_) return;
    if (IsServer() && transport_->State() == TransportState::Stopped) {
        // A server's transport has no event for its own end (a relay that refused the bind).
        LogError("The transport stopped; the network shuts down");
        Shutdown();
        return;
    }
    IsServer() ? host_.CheckTimeouts() : client_.CheckTimeout();
    // A timeout can end the session as well, and the transforms must not advance for one that is
    // gone.
    if (generation != generation_) return;
    transforms_.Follow(GetApp().time.frameDeltaTime);
}

void NetworkSession::Send() {
    if (transport_ == nullptr || shuttingDown_) return;
    transforms_.Tick(NetworkTime());
    // Only an approved client pings, and only when one is due. The ping carries the local clock
    // reading and goes unreliably, so a lost one is not sent again late.
    if (mode_ == SessionMode::Client && client_.Approved() && time_.PingDue(LocalClock()))
        SendToServer(TimeSyncPing{LocalClock()}, Channel::UnreliableSequenced);
    // Flushing last lets this frame's transforms and ping leave now instead of waiting for the
    // next frame.
    if (transport_ != nullptr) transport_->Flush();
}

void NetworkSession::OnSceneLoaded(Scene& scene) {
    if (IsListening()) scenes_.OnSceneLoaded(scene);
}

// Emits a connection signal inside the App's scope. An exception from a handler is reported and
// stops here, so the Receive, Start or Shutdown that called this carries on.
void NetworkSession::Notify(const Signal<std::uint64_t>& signal, std::uint64_t clientId) {
    App::Scope scope(GetApp());
    try {
        signal.Emit(clientId);
    } catch (...) {
        GetApp().ReportUnhandled(std::current_exception());
    }
}

// ---- connected clients -----------------------------------------------------------------------------

void NetworkSession::AddClient(std::uint64_t clientId) { clients_.try_emplace(clientId, NetworkClient{clientId, {}}); }

void NetworkSession::RemoveClient(std::uint64_t clientId) { clients_.erase(clientId); }

// Makes the object the client's player object, adding the client's entry if there is none, and
// returns the one it displaced. Setting A first gives null, setting B after it gives A, and
// setting B again gives null.
NetworkObject* NetworkSession::SetPlayerObject(std::uint64_t clientId, NetworkObject& object) {
    NetworkClient& client = clients_.try_emplace(clientId, NetworkClient{clientId, {}}).first->second;
    NetworkObject* previous = client.playerObject.get();
    client.playerObject = &object;
    return previous != &object ? previous : nullptr;
}

void NetworkSession::ForgetPlayerObject(const NetworkObject& object) {
    for (auto& [id, client] : clients_)
        if (client.playerObject.get() == &object) client.playerObject.reset();
}

void NetworkSession::SpawnPlayerObject(std::uint64_t clientId) {
    const Prefab* prefab = manager_.playerPrefab;
    // A session without a player template is allowed: its clients simply get no player object.
    if (prefab == nullptr) return;
    App& app = GetApp();
    GameObject& go = app.Instantiate(*prefab);
    NetworkObject* object = go.GetComponent<NetworkObject>();
    if (object == nullptr) {
        LogError("The player template " + prefab->name + " has no NetworkObject");
        // The instance exists by the time the missing component is noticed, so it has to be
        // destroyed again.
        app.Destroy(go);
        return;
    }
    // An instance without an id of its own takes the template's, the id by which FindNetworkPrefab
    // looks templates up.
    if (object->templateId == 0) object->templateId = prefab->id;
    spawns_.SpawnObject(*object, clientId, true, false);
}

// ---- messages ----------------------------------------------------------------------------------------

template <class M>
bool NetworkSession::EncodeForSend(const M& m) {
    // One writer for every send: encoding and handing over never reenter a send.
    sendBuffer_.Clear();
    // On false the buffer must not be sent; the callers stop there, and the error logged below
    // names the kind of message.
    if (EncodeMessage(m, sendBuffer_)) return true;
    MessageKind kind;
    // A Message learns its kind only at run time, while a concrete type such as RemoteCallView
    // carries it as a constant.
    if constexpr (std::is_same_v<M, Message>) {
        kind = KindOf(m);
    } else {
        kind = M::kKind;
    }
    LogError(std::string("A ") + MessageKindName(kind) + " message is too large to send");
    return false;
}

template <class M>
void NetworkSession::ToPeer(PeerId peer, const M& m, Channel channel) {
    // With no session running transport_ is null, and the message is dropped without a log.
    if (transport_ == nullptr || !EncodeForSend(m)) return;
    transport_->Send(peer, channel, sendBuffer_.Bytes());
}

template <class M>
void NetworkSession::ToClients(const M& m, Channel channel, std::optional<std::uint64_t> except) {
    if (!IsServer() || transport_ == nullptr) return;
    // Handing a packet to the transport never changes who is connected.
    const auto& clients = host_.RemotePeers();
    // Encoded once however many clients there are, and not at all when nobody is connected.
    if (clients.empty() || !EncodeForSend(m)) return;
    for (const auto& [id, peer] : clients)
        if (!except || *except != id) transport_->Send(peer, channel, sendBuffer_.Bytes());
}

void NetworkSession::SendToPeer(PeerId peer, const Message& m, Channel channel) { ToPeer(peer, m, channel); }

void NetworkSession::SendToClient(std::uint64_t clientId, const Message& m, Channel channel) {
    if (!IsServer()) return;
    // An id without a peer, such as that of a client that has just left, is skipped silently.
    if (const auto peer = host_.PeerOf(clientId)) ToPeer(*peer, m, channel);
}

void NetworkSession::SendToClients(const Message& m, Channel channel, std::optional<std::uint64_t> except) {
    ToClients(m, channel, except);
}

void NetworkSession::SendToClients(const RemoteCallView& call) {
    ToClients(call, Channel::ReliableOrdered, std::nullopt);
}

void NetworkSession::SendToServer(const RemoteCallView& call) {
    // On a host or server this does nothing; only a client has a server peer to send to.
    if (mode_ == SessionMode::Client) ToPeer(kServerPeer, call, Channel::ReliableOrdered);
}

void NetworkSession::SendToServer(const Message& m, Channel channel) {
    if (mode_ == SessionMode::Client) SendToPeer(kServerPeer, m, channel);
}

// Finds a template by id, the player template first, then the list in order with null entries
// skipped. Null means that this peer has no such template.
const Prefab* NetworkSession::FindNetworkPrefab(std::uint32_t templateId) const {
    if (manager_.playerPrefab != nullptr && manager_.playerPrefab->id == templateId) return manager_.playerPrefab;
    for (const Prefab* p : manager_.networkPrefabs)
        if (p != nullptr && p->id == templateId) return p;
    return nullptr;
}

std::uint64_t NetworkSession::LocalProtocolHash() const {
    std::vector<std::string> names;
    if (manager_.playerPrefab != nullptr) names.push_back(manager_.playerPrefab->name);
    for (const Prefab* p : manager_.networkPrefabs)
        if (p != nullptr) names.push_back(p->name);
    // Sorting and removing duplicates makes the hash independent of list order and of whether the
    // player template is also listed. With player template Tank, the lists Shell, Tank and Shell
    // alone both hash as Shell, Tank.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    net::ProtocolHash hash;
    hash.Add("network templates");
    for (const auto& name : names) hash.Add(name);
    // The declared classes by type name, so that the order of declaration does not matter.
    std::vector<const NetworkClassTable*> classes;
    for (const NetworkClassTable& c : manager_.networkClasses) classes.push_back(&c);
    std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->typeName < b->typeName; });
    // The label and the count set the class section apart from the template names before it.
    hash.Add("network classes").Add(static_cast<std::uint64_t>(classes.size()));
    for (const NetworkClassTable* c : classes) c->AddTo(hash);
    return hash.Value();
}

void NetworkSession::CheckDeclared(const NetworkBehaviour& behaviour) {
    // Declaring no classes at all turns the check off; it matters only once some are declared.
    if (manager_.networkClasses.empty()) return;
    // A behaviour without variables or calls has nothing for the hash to cover.
    if (behaviour.Variables().empty() && behaviour.RemoteCalls().empty()) return;
    const std::string_view type = behaviour.TypeName();
    if (manager_.DeclaresNetworkClass(type) || undeclaredWarned_.contains(type)) return;
    // Remembered until the next start, so each type is warned about once per session however many
    // of its objects spawn.
    undeclaredWarned_.emplace(type);
    LogWarning(std::string(type) +
               " is not among the NetworkManager's network classes: the protocol hash does not cover its "
               "variables and calls");
}

// ---- logs and bad input ------------------------------------------------------------------------------

void NetworkSession::LogError(std::string_view text) const {
    // Levels run from most to least detailed: Developer 0, Normal 1, Nothing 2. An error therefore
    // shows at 0 and 1 and is dropped at 2.
    if (manager_.logLevel <= NetworkLogLevel::Normal) GetApp().log.Error(text);
}

void NetworkSession::LogWarning(std::string_view text) const {
    if (manager_.logLevel <= NetworkLogLevel::Normal) GetApp().log.Warning(text);
}

void NetworkSession::LogDeveloper(std::string_view text) const {
    // Developer is the lowest level, so this passes at that setting alone.
    if (manager_.logLevel <= NetworkLogLevel::Developer) GetApp().log.Info(text);
}

// Counts bad input against whoever sent it. A client hears only from the host, so there the id is
// ignored; on the server the strike goes to the sender's peer, if it is still connected.
void NetworkSession::MalformedFrom(std::uint64_t clientId, std::string_view why) {
    if (!IsServer()) {
        client_.Strike(why);
    } else if (const auto peer = host_.PeerOf(clientId)) {
        host_.Strike(*peer, why);
    }
}

// ---- remote calls and variables ----------------------------------------------------------------------

bool NetworkSession::Invoke(const RemoteCallEntry& call, std::span<const std::uint8_t> payload, std::uint64_t sender,
                           bool local) {
    App::Scope scope(GetApp());
    if (local) return call.invoke(payload, RpcParams{sender});  // inside the caller's call, failures included
    try {
        return call.invoke(payload, RpcParams{sender});
    } catch (...) {
        GetApp().ReportUnhandled(std::current_exception());
        // False means that the payload did not fit the call's fields and would be blamed on the
        // sender. A handler that threw is this peer's own failure, so it counts as invoked.
        return true;
    }
}

void NetworkSession::RunServerRpc(NetworkBehaviour& behaviour, const RemoteCallEntry& call,
                                  std::span<const std::uint8_t> payload, std::uint64_t sender, bool local) {
    const NetworkObject* object = behaviour.GetNetworkObject();
    // Checked before the payload is decoded or the call runs. A behaviour without a network object
    // fails it too, and a refusal is logged without a strike against the sender.
    if (call.requireOwnership && (object == nullptr || object->OwnerClientId() != sender)) {
        LogError(kOwnershipRefusal);
        return;
    }
    if (Invoke(call, payload, sender, local)) return;
    const std::string what = std::string(behaviour.TypeName()) + " server call " + call.name;
    // A mismatch in a local call is this program's own error and is only logged; one from the
    // network counts against the client that sent it.
    if (local) {
        LogError(what + ": its payload does not match its fields");
    } else {
        MalformedFrom(sender, what + " with a payload that does not match its fields");
    }
}

// Runs a call addressed to clients, with the server's id as its sender. A bad payload from the
// network is a strike against the host, the only peer a client receives from.
void NetworkSession::RunClientRpc(NetworkBehaviour& behaviour, const RemoteCallEntry& call,
                                  std::span<const std::uint8_t> payload, bool local) {
    if (Invoke(call, payload, kServerClientId, local)) return;
    const std::string what = std::string(behaviour.TypeName()) + " client call " + call.name;
    if (local) {
        LogError(what + ": its payload does not match its fields");
    } else {
        client_.Strike(what + " with a payload that does not match its fields");
    }
}

// Looks up the object a message is meant for. A miss can be plain timing, as the object may have
// despawned while the message was on its way, so it is logged for developers only and costs no
// strike.
NetworkObject* NetworkSession::Target(std::uint64_t networkId, std::string_view what) const {
    NetworkObject* object = spawns_.Find(networkId);
    if (object == nullptr)
        LogDeveloper(std::string(what) + " for object " + std::to_string(networkId) + ", not spawned here, was dropped");
    return object;
}

// True tells the caller to drop the message. A behaviour can be destroyed while its object stays
// spawned, so finding the object is not enough.
bool NetworkSession::BehaviourGone(const NetworkObject& object, std::uint64_t behaviourIndex,
                                   std::string_view what) const {
    if (!object.BehaviourDestroyed(behaviourIndex)) return false;
    LogDeveloper(std::string(what) + " for a destroyed behaviour of object " +
                 std::to_string(object.NetworkObjectId()) + " was dropped");
    return true;
}

void NetworkSession::ApplyReceived(NetworkVariableBase& variable, std::span<const std::uint8_t> value) {
    App::Scope scope(GetApp());
    try {
        variable.Apply(value, true);
    } catch (...) {
        GetApp().ReportUnhandled(std::current_exception());
    }
}

void NetworkSession::VariableWritten(const NetworkVariableBase& variable) {
    const NetworkBehaviour* behaviour = variable.Behaviour();
    // Writes made before the behaviour is spawned or during teardown are not sent from here.
    if (behaviour == nullptr || !behaviour->IsSpawned() || shuttingDown_) return;
    // A writer of its own, because sendBuffer_ is cleared and refilled when the update that holds
    // this value is encoded.
    ByteWriter value;
    variable.WriteValue(value);
    const VariableUpdate update{behaviour->NetworkObjectId(), behaviour->NetworkBehaviourIndex(), variable.Index(),
                                value.Release()};
    if (IsServer()) {
        // The server's id matches no remote client, so excluding it leaves nobody out: each client
        // that may read the variable gets the update.
        ForwardVariable(variable, update, kServerClientId);
    } else {
        SendToServer(update);
    }
}

void NetworkSession::ForwardVariable(const NetworkVariableBase& variable, const VariableUpdate& update,
                                     std::uint64_t except) {
    // Read permission is decided for each client, so the update goes out one by one and not
    // through SendToClients. The excepted id is passed over even if it may read the variable.
    for (std::uint64_t id : host_.RemoteClients())
        if (id != except && variable.CanClientRead(id)) SendToClient(id, update);
}

}  // namespace ta::net
