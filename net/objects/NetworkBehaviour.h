#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/objects/NetworkVariable.h"
#include "net/objects/RemoteCall.h"

namespace ta::net {

class NetworkManager;
class NetworkObject;
class NetworkSession;
class SpawnRegistry;
class SpawnState;

// The base of networked classes: a component on a networked object (or below it) whose
// variables and remote calls the framework keeps in step on every peer.
//
// A networked class overrides, in this order: its type name, the network-spawn hook, the
// network-despawn hook, the registration of its networked variables (the index of each is its
// place in the registration order) and the registration of its remote calls. Registration runs
// once, when the object is first spawned on this peer.
class NetworkBehaviour : public Component {
public:
    NetworkBehaviour() = default;

    virtual std::string_view TypeName() const = 0;
    // On every peer, when the object is spawned there (after Awake, before Start).
    virtual void OnNetworkSpawn() {}
    // On every peer, when the object is despawned there, while IsSpawned still holds.
    virtual void OnNetworkDespawn() {}
    virtual void RegisterNetworkVariables() {}
    virtual void RegisterRemoteCalls() {}

    // Roles of the framework this object is spawned by (of the App's manager before that).
    bool IsServer() const;
    bool IsClient() const;
    bool IsHost() const;
    bool IsOwner() const;
    bool IsOwnedByServer() const;
    bool IsSpawned() const;
    bool IsLocalPlayer() const;
    std::uint64_t OwnerClientId() const;
    std::uint64_t NetworkObjectId() const;
    NetworkObject* GetNetworkObject() const;
    NetworkManager* GetNetworkManager() const;
    std::size_t NetworkBehaviourIndex() const { return index_; }

    // The framework's face.
    void EnsureRegistered();
    // Registers with the registration's errors collected there instead of logged (a behaviour
    // that is attached to no object has no log to write to).
    void EnsureRegistered(std::vector<std::string>* errors);
    const std::vector<NetworkVariableBase*>& Variables() const { return variables_; }
    NetworkVariableBase* VariableAt(std::uint64_t index) const;
    const RemoteCallEntry* FindRemoteCall(std::uint32_t id) const;
    const std::vector<RemoteCallEntry>& RemoteCalls() const { return calls_; }

protected:
    void RegisterVariable(std::string name, NetworkVariableBase& variable);

    // `body` takes the call's fields in payload order, optionally followed by `const RpcParams&`
    // (the sender's client id): [this](float x, float y, const RpcParams& p) { ... }.
    template <class F>
    void RegisterServerRpc(std::string name, std::uint32_t id, F body, ServerRpcOptions options = {}) {
        using Fields = typename detail::RpcSignature<F>::Fields;
        AddRemoteCall({std::move(name), id, RpcDirection::ServerRpc, options.requireOwnership, typeid(Fields),
                       &detail::FieldTypeList<Fields>, detail::MakeInvoker(std::move(body))});
    }
    template <class F>
    void RegisterClientRpc(std::string name, std::uint32_t id, F body) {
        using Fields = typename detail::RpcSignature<F>::Fields;
        AddRemoteCall({std::move(name), id, RpcDirection::ClientRpc, false, typeid(Fields),
                       &detail::FieldTypeList<Fields>, detail::MakeInvoker(std::move(body))});
    }

    // Not running: nothing. On a client (the host included): refused with an error when the call
    // is owner-only and this peer does not own the object; else sent to the host, or on the host
    // run before this returns as a call from client 0. On a pure server: nothing.
    template <class... A>
    void SendServerRpc(std::uint32_t id, const A&... args) {
        const std::tuple<const A&...> fields(args...);
        Send(id, RpcDirection::ServerRpc, typeid(std::tuple<std::decay_t<A>...>), &WriteFields<A...>, &fields);
    }
    // On the host: sent to every other client, then run here before this returns. On a plain
    // client or a pure server: nothing.
    template <class... A>
    void SendClientRpc(std::uint32_t id, const A&... args) {
        const std::tuple<const A&...> fields(args...);
        Send(id, RpcDirection::ClientRpc, typeid(std::tuple<std::decay_t<A>...>), &WriteFields<A...>, &fields);
    }

private:
    friend class NetworkObject;
    friend class SpawnRegistry;
    friend class SpawnState;

    // Writes the fields a send was given (a tuple of references to them) as the payload.
    using FieldWriter = void (*)(ByteWriter&, const void*);
    template <class... A>
    static void WriteFields(ByteWriter& w, const void* fields) {
        std::apply([&](const A&... f) { (NetworkSerializer<std::decay_t<A>>::Write(w, f), ...); },
                   *static_cast<const std::tuple<const A&...>*>(fields));
    }
    void AddRemoteCall(RemoteCallEntry entry);
    void RegistrationError(std::string text);
    // The checks, then the payload written into the session's reused buffer and sent or run.
    void Send(std::uint32_t id, RpcDirection direction, std::type_index fields, FieldWriter write, const void* values);

    // Spawn state beyond the variables, and hooks that run before the game's own.
    virtual void WriteSpawnExtra(ByteWriter&) const {}
    // Validates the bytes, and takes them over when `apply` is set.
    virtual bool ReadSpawnExtra(std::span<const std::uint8_t> bytes, bool /*apply*/) { return bytes.empty(); }
    virtual void SpawnedInternal() {}
    virtual void DespawnedInternal() {}

    Ref<NetworkObject> object_;  // set while attached to a spawned object
    std::size_t index_ = 0;
    bool registered_ = false;
    std::vector<std::string>* registrationErrors_ = nullptr;  // set while EnsureRegistered(errors) runs
    std::vector<NetworkVariableBase*> variables_;
    std::vector<RemoteCallEntry> calls_;
};

}  // namespace ta::net
