/*
 * Decodes what the host sends and applies it to the session. Snapshots and time answers take
 * effect at once, while other messages pass through a queue that Drain empties into Handle, which
 * picks the handler by message type. A remote call may skip the queue, but only when nothing is
 * waiting in it. Handlers can end the session, so Drain compares the session's generation before
 * it touches its own state again. Malformed input is dropped and counted as a strike, and too many
 * strikes end the session.
 */
#include "net/manager/ClientProtocol.h"

#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"
#include "net/wire/MessageCodec.h"

namespace ta::net {

// Reset leaves startedAt_ alone, so the clock for the approval timeout is started here for each
// new attempt.
void ClientProtocol::Begin() {
    Reset();
    startedAt_ = session_.LocalClock();
}

void ClientProtocol::Reset() {
    approved_ = false;
    draining_ = false;
    closeReason_.reset();
    endedDuringLoad_.reset();
    strikes_ = {};
    queue_.clear();
}

void ClientProtocol::OnConnected() {
    session_.SendToServer(ConnectionRequest{kWireVersion, session_.LocalProtocolHash()});
}

void ClientProtocol::OnDisconnected(DisconnectReason reason) {
    // What the host sent before the end waits for a scene load that completes in this frame: it
    // runs first (Drain ends the session after it), as it would have without the load.
    if (session_.Scenes().LoadRequested()) {
        // Only the reason is kept for now. Drain calls this method again with it once no load is
        // requested any more.
        endedDuringLoad_ = reason;
        return;
    }
    std::string why = DisconnectReasonName(reason);
    if (closeReason_) why += std::string(" (") + CloseReasonName(*closeReason_) + ")";
    // closeReason_ is known only if the host's Disconnect message was handled before the
    // connection ended; otherwise the log names the transport's reason alone.
    if (!approved_ && closeReason_ == CloseReason::ProtocolMismatch) {
        session_.LogError("Failed to connect to the host: " + why +
                          ": the host's build has other network templates, classes, variables or calls, or "
                          "another wire version");
    } else if (!approved_) {
        session_.LogError("Failed to connect to the host: " + why);
    } else if (closeReason_ == CloseReason::MalformedTraffic || reason == DisconnectReason::Timeout) {
        session_.LogError("Lost the connection to the host: " + why);
    }
    session_.EndClientSession(why);
}

void ClientProtocol::CheckTimeout() {
    // Waiting exactly as long as the limit is still allowed: with a limit of 10 seconds, 10.0
    // waits on and anything above ends the attempt. Once approved, this check no longer applies.
    if (approved_ || session_.LocalClock() - startedAt_ <= session_.Manager().connectionTimeout) return;
    session_.LogError("Failed to connect to the host: no answer in time");
    session_.EndClientSession("no answer in time");
}

void ClientProtocol::Strike(std::string_view why) {
    session_.LogError("Dropped a malformed message from the host: " + std::string(why));
    // Add returns true once the strikes are too many; until then the bad message is only logged
    // and dropped.
    if (!strikes_.Add(session_.LocalClock())) return;
    session_.LogError("Leaving the host: it keeps sending malformed messages");
    session_.EndClientSession("malformed traffic");
}

void ClientProtocol::OnData(std::span<const std::uint8_t> bytes) {
    // A call that waits for nothing (no scene load holds the queue) is read in place.
    if (approved_ && queue_.empty() && !draining_ && !session_.Scenes().Holding() && !bytes.empty() &&
        bytes[0] == static_cast<std::uint8_t>(MessageKind::RemoteCall)) {
        RemoteCallView call;
        if (const DecodeError e = DecodeMessage(bytes, call); e != DecodeError::None) {
            Strike(DecodeErrorName(e));
        } else {
            OnCall(call);
        }
        return;
    }
    Message m;
    if (const DecodeError e = DecodeMessage(bytes, m); e != DecodeError::None) {
        Strike(DecodeErrorName(e));
        return;
    }
    if (const auto* t = std::get_if<Snapshot>(&m)) {
        // Samples that arrive before the approval are ignored without a strike.
        if (approved_) session_.Transforms().OnFromServer(*t);
        return;
    }
    if (const auto* pong = std::get_if<TimeSyncPong>(&m)) {
        if (approved_) session_.Time().OnPong(pong->clientTime, pong->serverTime, session_.LocalClock());
        return;
    }
    queue_.push_back(std::move(m));
    // m has been moved from by now, so the scene manager is shown the queued copy. It sees the
    // message before Drain can run it.
    session_.Scenes().OnQueued(queue_.back());
    Drain();
}

void ClientProtocol::Drain() {
    // A handler may lead back here. The outer loop picks up whatever was added, so running a
    // nested loop would only break the order.
    if (draining_) return;
    draining_ = true;
    const auto generation = session_.Generation();
    while (!queue_.empty() && !session_.Scenes().Holding() && generation == session_.Generation()) {
        // The message leaves the queue before it is handled, because a handler may end the session
        // and Reset clears the queue.
        const Message m = std::move(queue_.front());
        queue_.pop_front();
        Handle(m);
    }
    // The session that this loop served is over. draining_ may already belong to the next one and
    // must not be touched.
    if (generation != session_.Generation()) return;
    draining_ = false;
    // The reason is passed by value, so a Reset during the call can clear the optional without
    // harm.
    if (endedDuringLoad_ && !session_.Scenes().LoadRequested()) OnDisconnected(*endedDuringLoad_);
}

void ClientProtocol::Handle(const Message& m) {
    if (const auto* approved = std::get_if<ConnectionApproved>(&m)) {
        if (approved_) {
            Strike("a second approval");
        } else {
            OnApproved(*approved);
        }
        return;
    }
    if (const auto* d = std::get_if<Disconnect>(&m)) {
        // The host's goodbye comes after everything it sent before it: end here, at once.
        closeReason_ = d->reason;
        // closeReason_ has to be set first, since OnDisconnected reads it to word the message and
        // choose what to log.
        OnDisconnected(DisconnectReason::RemoteClosed);
        return;
    }
    if (!approved_) {
        Strike(std::string(MessageKindName(KindOf(m))) + " before the approval");
    } else if (const auto* spawn = std::get_if<Spawn>(&m)) {
        session_.Spawns().OnSpawn(*spawn);
    } else if (const auto* despawn = std::get_if<Despawn>(&m)) {
        session_.Spawns().OnDespawn(*despawn);
    } else if (const auto* update = std::get_if<VariableUpdate>(&m)) {
        OnVariable(*update);
    } else if (const auto* call = std::get_if<RemoteCall>(&m)) {
        OnCall(ViewOf(*call));
    } else if (const auto* load = std::get_if<SceneLoad>(&m)) {
        session_.Scenes().OnSceneLoadMessage(*load);
    } else if (const auto* joined = std::get_if<ClientConnected>(&m)) {
        session_.AddClient(joined->clientId);
    } else if (const auto* left = std::get_if<ClientDisconnected>(&m)) {
        // Our own departure is handled by OnDisconnected, not by removing ourselves from the list.
        if (left->clientId != session_.LocalClientId()) session_.RemoveClient(left->clientId);
    } else {
        Strike(std::string("the host may not send ") + MessageKindName(KindOf(m)));
    }
}

void ClientProtocol::OnApproved(const ConnectionApproved& m) {
    approved_ = true;
    session_.SetLocalClientId(m.clientId);
    session_.AddClient(m.clientId);
    // If the transport has no measurement yet, the round trip counts as zero.
    const double roundTrip = session_.Transport()->RoundTripTime(kServerPeer).value_or(0.0);
    session_.Time().OnApproved(m.serverTime, roundTrip, session_.LocalClock());
    session_.Notify(session_.Manager().OnClientConnectedCallback, m.clientId);
}

// A missing object or behaviour ends the update without a strike here. A missing variable, or a
// value for which Compare is negative, does count. Unlike the host, the client passes on a value
// equal to the current one as well.
void ClientProtocol::OnVariable(const VariableUpdate& update) {
    NetworkObject* object = session_.Target(update.networkId, "A variable update");
    if (object == nullptr || session_.BehaviourGone(*object, update.behaviourIndex, "A variable update"))
        return;
    NetworkBehaviour* behaviour = object->BehaviourAt(update.behaviourIndex);
    NetworkVariableBase* variable = behaviour ? behaviour->VariableAt(update.variableIndex) : nullptr;
    if (variable == nullptr || variable->Compare(update.value) < 0) {
        Strike("an update of a variable that does not exist or does not decode");
        return;
    }
    session_.ApplyReceived(*variable, update.value);
}

void ClientProtocol::OnCall(const RemoteCallView& call) {
    NetworkObject* object = session_.Target(call.networkId, "A client call");
    if (object == nullptr || session_.BehaviourGone(*object, call.behaviourIndex, "A client call")) return;
    NetworkBehaviour* behaviour = object->BehaviourAt(call.behaviourIndex);
    const RemoteCallEntry* entry = behaviour ? behaviour->FindRemoteCall(call.callId) : nullptr;
    // The id alone is not enough: an entry meant for the server must not run here on the host's
    // request.
    if (entry == nullptr || entry->direction != RpcDirection::ClientRpc) {
        Strike("a client call that does not exist");
        return;
    }
    session_.RunClientRpc(*behaviour, *entry, call.payload, false);
}

}  // namespace ta::net
