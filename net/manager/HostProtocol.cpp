/*
 * Runs the host's side of its connections, from handshake to departure. A peer starts as an entry
 * in peers_ with a start time; a valid ConnectionRequest gives it a client id and an entry in
 * byClient_, after which its messages go to Handle. Peers that send too much malformed traffic or
 * do not finish the handshake in time are closed. Close only marks the entry and asks the
 * transport to disconnect, whereas Forget removes it and, for an approved client, cleans up what
 * it owned.
 */
#include "net/manager/HostProtocol.h"

#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"
#include "net/wire/MessageCodec.h"
#include "net/wire/Protocol.h"

namespace ta::net {
namespace {

std::string Named(std::uint64_t clientId) { return "client " + std::to_string(clientId); }

}  // namespace

// Client ids restart at 1 here and are not reused before that, even when a client leaves.
void HostProtocol::Reset() {
    peers_.clear();
    byClient_.clear();
    nextClientId_ = 1;
}

std::optional<PeerId> HostProtocol::PeerOf(std::uint64_t clientId) const {
    const auto it = byClient_.find(clientId);
    if (it == byClient_.end()) return std::nullopt;
    return it->second;
}

// Returns a copy of the ids, so a caller may disconnect clients while walking the list.
std::vector<std::uint64_t> HostProtocol::RemoteClients() const {
    std::vector<std::uint64_t> ids;
    ids.reserve(byClient_.size());
    for (const auto& [id, peer] : byClient_) ids.push_back(id);
    return ids;
}

void HostProtocol::OnConnected(PeerId peer) {
    Peer& p = peers_[peer];
    // The handshake timeout is measured from this moment.
    p.since = session_.LocalClock();
}

// Works once per peer: the flag is set before anything is sent, so a repeated call does nothing.
// Without a reason the peer gets no Disconnect message. The entry is not erased here, which lets
// CheckTimeouts call this while it iterates over peers_.
void HostProtocol::Close(PeerId peer, Peer& p, std::optional<CloseReason> reason) {
    if (p.closing) return;
    p.closing = true;
    if (reason) session_.SendToPeer(peer, Disconnect{*reason});
    session_.Transport()->DisconnectPeer(peer);
}

void HostProtocol::CheckTimeouts() {
    const double now = session_.LocalClock();
    for (auto& [peer, p] : peers_) {
        if (p.approved || p.closing || now - p.since <= session_.Manager().connectionTimeout) continue;
        session_.LogWarning("A connection did not finish its handshake in time and was closed");
        Close(peer, p, std::nullopt);
    }
}

void HostProtocol::Strike(PeerId peer, std::string_view why) {
    const auto it = peers_.find(peer);
    // A peer being closed may still have packets under way; they earn no further strikes or log
    // lines.
    if (it == peers_.end() || it->second.closing) return;
    Peer& p = it->second;
    const std::string who = p.approved ? Named(p.clientId) : "a connecting peer";
    session_.LogError("Dropped a malformed message from " + who + ": " + std::string(why));
    if (!p.strikes.Add(session_.LocalClock())) return;
    session_.LogError("Disconnecting " + who + ": it keeps sending malformed messages");
    Close(peer, p, CloseReason::MalformedTraffic);
}

void HostProtocol::OnData(PeerId peer, std::span<const std::uint8_t> bytes) {
    const auto it = peers_.find(peer);
    if (it == peers_.end() || it->second.closing) return;
    // Calls, the bulk of a client's traffic, are read in place from the packet.
    if (it->second.approved && !bytes.empty() && bytes[0] == static_cast<std::uint8_t>(MessageKind::RemoteCall)) {
        RemoteCallView call;
        if (const DecodeError e = DecodeMessage(bytes, call); e != DecodeError::None) {
            Strike(peer, DecodeErrorName(e));
        } else {
            OnCall(it->second.clientId, call);
        }
        return;
    }
    Message m;
    if (const DecodeError e = DecodeMessage(bytes, m); e != DecodeError::None) {
        Strike(peer, DecodeErrorName(e));
        return;
    }
    Peer& p = it->second;
    if (p.approved) {
        Handle(peer, p, m);
    } else if (const auto* request = std::get_if<ConnectionRequest>(&m)) {
        Approve(peer, p, *request);
    } else {
        Strike(peer, std::string(MessageKindName(KindOf(m))) + " before the handshake");
    }
}

// The order of messages matters, because a client counts anything that comes before its approval
// as malformed. If client 1 is already listed and a second peer is accepted, that peer gets id 2
// in ConnectionApproved, then ClientConnected for 1, and only then is 2 announced. A refused peer
// uses up no id.
void HostProtocol::Approve(PeerId peer, Peer& p, const ConnectionRequest& request) {
    const HandshakeResult result = CheckConnectionRequest(request, session_.LocalProtocolHash());
    if (result != HandshakeResult::Accepted) {
        session_.LogError(std::string("Refused a connection: ") + HandshakeResultName(result) +
                          (result == HandshakeResult::ProtocolMismatch
                               ? " (the client's build has other network templates, classes, variables or calls)"
                               : " (the client speaks another version of the wire format)"));
        Close(peer, p, CloseReason::ProtocolMismatch);
        return;
    }
    const std::uint64_t id = nextClientId_++;
    p.approved = true;
    p.clientId = id;
    session_.SendToPeer(peer, ConnectionApproved{id, session_.NetworkTime()});
    for (const auto& [other, client] : session_.Clients()) session_.SendToPeer(peer, ClientConnected{other});
    session_.SendToClients(ClientConnected{id});
    // Entered only after the announcement, so PeerOf and RemoteClients do not know the newcomer
    // until then.
    byClient_[id] = peer;
    session_.AddClient(id);
    // Syncing the scene or spawning the player may end the session. The callback is then skipped,
    // as the id would mean nothing in the next one.
    const auto generation = session_.Generation();
    session_.Scenes().SyncClient(id);
    session_.SpawnPlayerObject(id);
    if (generation == session_.Generation()) session_.Notify(session_.Manager().OnClientConnectedCallback, id);
}

void HostProtocol::OnDisconnected(PeerId peer, DisconnectReason reason) {
    const auto it = peers_.find(peer);
    // A client that said goodbye was already forgotten in Handle, so the transport's later report
    // finds no entry and its departure is not processed twice.
    if (it == peers_.end()) return;
    if (it->second.approved)
        session_.LogDeveloper(Named(it->second.clientId) + " disconnected: " + DisconnectReasonName(reason));
    Forget(peer);
}

void HostProtocol::Forget(PeerId peer) {
    const auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // Both values are copied because erase destroys the entry. The peer is out of both maps before
    // ClientLeft runs, so code called from there can no longer look the client up.
    const bool approved = it->second.approved;
    const std::uint64_t id = it->second.clientId;
    peers_.erase(it);
    if (!approved) return;
    byClient_.erase(id);
    ClientLeft(id);
}

void HostProtocol::ClientLeft(std::uint64_t clientId) {
    // What the client owned goes with it, its tank first of all (less what a despawn hook of an
    // earlier one has despawned meanwhile).
    for (NetworkObject* object : session_.Spawns().InOrder())
        if (object->IsSpawned() && object->OwnerClientId() == clientId)
            session_.Spawns().DespawnObject(*object, true);
    // The callback comes last: by then the client's objects are despawned, it is off the client
    // list and the others have been told.
    session_.RemoveClient(clientId);
    session_.SendToClients(ClientDisconnected{clientId});
    session_.Notify(session_.Manager().OnClientDisconnectCallback, clientId);
}

void HostProtocol::Handle(PeerId peer, Peer& p, const Message& m) {
    // Copied because p refers into peers_, and the goodbye branch erases that entry through
    // Forget. Nothing may read p after that call.
    const std::uint64_t sender = p.clientId;
    if (const auto* u = std::get_if<VariableUpdate>(&m)) {
        OnVariable(sender, *u);
    } else if (const auto* c = std::get_if<RemoteCall>(&m)) {
        OnCall(sender, ViewOf(*c));
    } else if (const auto* t = std::get_if<Snapshot>(&m)) {
        session_.Transforms().OnFromClient(sender, *t);
    } else if (const auto* ping = std::get_if<TimeSyncPing>(&m)) {
        // The client's own time is sent back unchanged next to the host's, so the client can match
        // the answer to its question. An answer that gets lost is not repeated.
        session_.SendToPeer(peer, TimeSyncPong{ping->clientTime, session_.NetworkTime()}, Channel::UnreliableSequenced);
    } else if (const auto* d = std::get_if<Disconnect>(&m)) {
        // Its goodbye: it is gone now, whenever its transport gets round to saying so.
        session_.LogDeveloper(Named(sender) + " is leaving: " + CloseReasonName(d->reason));
        // Close comes before Forget, since it needs the entry that Forget erases. No Disconnect is
        // sent back to a client that is leaving anyway.
        Close(peer, p, std::nullopt);
        Forget(peer);
    } else {
        Strike(peer, std::string("a client may not send ") + MessageKindName(KindOf(m)));
    }
}

// Checks that the variable exists, then that the sender may write it, then that the value decodes.
// Writing needs both owner permission on the variable and ownership of the object: client 2 cannot
// change an owner-written variable on an object of client 1. Such an attempt is logged and dropped
// but not reported as malformed.
void HostProtocol::OnVariable(std::uint64_t sender, const VariableUpdate& update) {
    NetworkObject* object = session_.Target(update.networkId, "A variable update");
    if (object == nullptr || session_.BehaviourGone(*object, update.behaviourIndex, "A variable update"))
        return;
    NetworkBehaviour* behaviour = object->BehaviourAt(update.behaviourIndex);
    NetworkVariableBase* variable = behaviour ? behaviour->VariableAt(update.variableIndex) : nullptr;
    if (variable == nullptr) {
        session_.MalformedFrom(sender, "an update of a variable that does not exist");
        return;
    }
    if (variable->WritePermission() != NetworkVariableWritePermission::Owner || object->OwnerClientId() != sender) {
        session_.LogError(Named(sender) + " may not write " + std::string(behaviour->TypeName()) + "." +
                          variable->Name() + "; the update was dropped");
        return;
    }
    const int compared = variable->Compare(update.value);
    if (compared < 0) {
        session_.MalformedFrom(sender, "a variable value that does not decode");
        return;
    }
    // An unchanged value stops here, which spares the other clients a useless message.
    if (compared == 0) return;
    // Forwarded before it is applied, so anything that applying it sets off here comes after the
    // update itself.
    session_.ForwardVariable(*variable, update, sender);
    session_.ApplyReceived(*variable, update.value);
}

// Serves both the calls read in place by OnData and those decoded in full. The sender's id comes
// from the connection and not from the message, so a client cannot call in another's name.
void HostProtocol::OnCall(std::uint64_t sender, const RemoteCallView& call) {
    NetworkObject* object = session_.Target(call.networkId, "A server call");
    if (object == nullptr || session_.BehaviourGone(*object, call.behaviourIndex, "A server call")) return;
    NetworkBehaviour* behaviour = object->BehaviourAt(call.behaviourIndex);
    const RemoteCallEntry* entry = behaviour ? behaviour->FindRemoteCall(call.callId) : nullptr;
    // Entries meant to run on clients are refused as if they did not exist.
    if (entry == nullptr || entry->direction != RpcDirection::ServerRpc) {
        session_.MalformedFrom(sender, "a server call that does not exist");
        return;
    }
    session_.RunServerRpc(*behaviour, *entry, call.payload, sender, false);
}

}  // namespace ta::net
