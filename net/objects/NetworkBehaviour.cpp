/*
 * Links a behaviour to its network object and manager, holds its registered variables and remote
 * calls, and sends those calls. The role and ownership queries read through the object or manager
 * and fall back to a fixed answer when there is none. Registration runs once, on demand, and fills
 * the tables that VariableAt and FindRemoteCall look in. Send checks a call against its registered
 * entry before writing the payload, then passes it to the session to transmit, to run here, or
 * both.
 */
#include "net/objects/NetworkBehaviour.h"

#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkSystem.h"
#include "net/objects/NetworkObject.h"

namespace ta::net {

// Until object_ is set, the object is searched for up the hierarchy, so callers can get one that
// is not spawned yet, or null.
NetworkObject* NetworkBehaviour::GetNetworkObject() const {
    if (NetworkObject* o = object_.get()) return o;
    return gameObject().GetComponentInParent<NetworkObject>();
}

// Without an attached object this falls back to the App's current manager, so the role queries can
// answer before a spawn; null when there is no network system.
NetworkManager* NetworkBehaviour::GetNetworkManager() const {
    if (const NetworkObject* o = object_.get()) return o->GetNetworkManager();
    const auto* system = app().TryGet<NetworkSystem>();
    return system ? system->Current() : nullptr;
}

bool NetworkBehaviour::IsServer() const {
    const NetworkManager* nm = GetNetworkManager();
    return nm != nullptr && nm->IsServer();
}
bool NetworkBehaviour::IsClient() const {
    const NetworkManager* nm = GetNetworkManager();
    return nm != nullptr && nm->IsClient();
}
bool NetworkBehaviour::IsHost() const {
    const NetworkManager* nm = GetNetworkManager();
    return nm != nullptr && nm->IsHost();
}
// Reads object_ directly, without the hierarchy search that IsOwnedByServer uses, so it stays
// false until the behaviour is attached to its object.
bool NetworkBehaviour::IsOwner() const {
    const NetworkObject* o = object_.get();
    return o != nullptr && o->IsOwner();
}
bool NetworkBehaviour::IsOwnedByServer() const {
    const NetworkObject* o = GetNetworkObject();
    return o != nullptr && o->IsOwnedByServer();
}
bool NetworkBehaviour::IsSpawned() const {
    const NetworkObject* o = object_.get();
    return o != nullptr && o->IsSpawned();
}
bool NetworkBehaviour::IsLocalPlayer() const {
    const NetworkObject* o = object_.get();
    return o != nullptr && o->IsLocalPlayer();
}
std::uint64_t NetworkBehaviour::OwnerClientId() const {
    const NetworkObject* o = GetNetworkObject();
    return o != nullptr ? o->OwnerClientId() : kServerClientId;
}
std::uint64_t NetworkBehaviour::NetworkObjectId() const {
    const NetworkObject* o = object_.get();
    return o != nullptr ? o->NetworkObjectId() : 0;
}

void NetworkBehaviour::EnsureRegistered() { EnsureRegistered(nullptr); }

void NetworkBehaviour::EnsureRegistered(std::vector<std::string>* errors) {
    if (registered_) return;
    // Set before the two registration calls, so that a nested EnsureRegistered returns at once
    // instead of registering everything twice.
    registered_ = true;
    registrationErrors_ = errors;
    RegisterNetworkVariables();
    RegisterRemoteCalls();
    // The caller's list is borrowed for this one pass; errors raised after it go to the log.
    registrationErrors_ = nullptr;
}

void NetworkBehaviour::RegistrationError(std::string text) {
    if (registrationErrors_ != nullptr) {
        registrationErrors_->push_back(std::move(text));
    } else {
        app().log.Error(text);
    }
}

void NetworkBehaviour::RegisterVariable(std::string name, NetworkVariableBase& variable) {
    if (variable.behaviour_ != nullptr) {
        RegistrationError(std::string(TypeName()) + ": the variable " + name + " is registered twice");
        return;
    }
    variable.behaviour_ = this;
    // The index is the position in variables_, so registration order decides it: the third
    // variable gets 2, and VariableAt(2) returns it.
    variable.index_ = variables_.size();
    variable.name_ = std::move(name);
    variables_.push_back(&variable);
}

NetworkVariableBase* NetworkBehaviour::VariableAt(std::uint64_t index) const {
    // The bound is checked on the full 64-bit index before the cast, so a huge index gives null
    // rather than being narrowed to a valid one.
    return index < variables_.size() ? variables_[static_cast<std::size_t>(index)] : nullptr;
}

void NetworkBehaviour::AddRemoteCall(RemoteCallEntry entry) {
    // The first call registered under an id keeps it; a later one is reported and left out, so a
    // lookup has a single match.
    if (FindRemoteCall(entry.id) != nullptr) {
        RegistrationError(std::string(TypeName()) + ": the remote call id " + std::to_string(entry.id) + " of " +
                          entry.name + " is taken");
        return;
    }
    calls_.push_back(std::move(entry));
}

const RemoteCallEntry* NetworkBehaviour::FindRemoteCall(std::uint32_t id) const {
    for (const auto& c : calls_)
        if (c.id == id) return &c;
    return nullptr;
}

void NetworkBehaviour::Send(std::uint32_t id, RpcDirection direction, std::type_index fields, FieldWriter write,
                            const void* values) {
    NetworkManager* nm = GetNetworkManager();
    // Being offline, shutting down or having the wrong role ends the send silently; the refusals
    // further down are logged.
    if (nm == nullptr || !nm->IsListening()) return;
    NetworkSession& s = nm->Session();
    if (s.ShuttingDown()) return;
    App::Scope scope(app());
    const bool serverCall = direction == RpcDirection::ServerRpc;
    // A pure server is not a client, and a plain client makes no client calls.
    if (serverCall ? !s.IsClient() : !(s.IsServer() && s.IsClient())) return;
    EnsureRegistered();
    const RemoteCallEntry* call = FindRemoteCall(id);
    // The text of a refusal is built only when there is one.
    const auto what = [&] { return std::string(TypeName()) + (serverCall ? " server call " : " client call "); };
    if (call == nullptr || call->direction != direction) {
        s.LogError(what() + std::to_string(id) + " is not registered");
        return;
    }
    // The writer gets the values as an untyped pointer, so this comparison is what ties the sent
    // field types to the registered ones.
    if (call->fields != fields) {
        s.LogError(what() + call->name + " was sent with fields of other types than it was registered with");
        return;
    }
    if (!IsSpawned()) {
        s.LogError(what() + call->name + " cannot be sent: its object is not spawned");
        return;
    }
    if (serverCall && call->requireOwnership && OwnerClientId() != s.LocalClientId()) {
        s.LogError(kOwnershipRefusal);
        return;
    }
    ByteWriter& w = s.CallPayload();
    write(w, values);
    // A view into the session's shared buffer, not a copy: the next CallPayload empties it.
    const std::span<const std::uint8_t> payload = w.Bytes();
    const RemoteCallView message{NetworkObjectId(), index_, id, payload};
    if (serverCall) {
        if (s.IsServer()) {
            // The host has no connection to itself, so its server call runs at once, inside this
            // send, with the server's id as sender.
            s.RunServerRpc(*this, *call, payload, kServerClientId, true);
        } else {
            s.SendToServer(message);
        }
        return;
    }
    // Sent before the host runs its own copy, because that body may make further calls, which
    // would overwrite the shared payload buffer.
    s.SendToClients(message);
    s.RunClientRpc(*this, *call, payload, true);
}

}  // namespace ta::net
