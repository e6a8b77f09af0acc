/*
 * Keeps the spawned transforms in a list sorted by key and moves their poses between peers as
 * tick-stamped snapshots. Tick samples the transforms this peer has authority over and, through
 * SendTo, builds a snapshot per link from the list. An arriving snapshot goes through Received,
 * where the link decodes it, to Take, which checks each entry and stores its pose in the same
 * list. On the host, that stored pose is what a later Tick relays to the other clients.
 */
#include "net/manager/TransformSync.h"

#include <algorithm>
#include <cmath>

#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkObject.h"
#include "net/sync/NetworkTransform.h"

namespace ta::net {

void TransformSync::Add(NetworkTransform& t) {
    // Adding a transform again replaces its entry, so none is tracked twice; entries whose
    // transform is gone leave in the same pass.
    std::erase_if(tracked_, [&](const Tracked& r) { return !r.transform || r.transform.get() == &t; });
    Tracked entry;
    entry.transform = &t;
    entry.key = {t.NetworkObjectId(), static_cast<std::uint32_t>(t.NetworkBehaviourIndex())};
    entry.owner = t.OwnerClientId();
    entry.pose = t.Sample();
    entry.sampledTick = entry.changedTick = lastTick_.value_or(0);
    // A snapshot may have brought this transform before its spawn did: the newer pose wins.
    if (!session_.IsServer()) {
        if (const SnapshotLink* link = LinkTo(kServerClientId))
            if (const QuantizedPose* latest = link->Latest(entry.key)) t.Place(*latest);
    }
    // Inserting at the lower bound keeps the list in key order, which the binary search in Find
    // relies on.
    const auto at = std::lower_bound(tracked_.begin(), tracked_.end(), entry.key,
                                     [](const Tracked& a, const TransformKey& k) { return a.key < k; });
    tracked_.insert(at, std::move(entry));
}

void TransformSync::Remove(NetworkTransform& t) {
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->transform && it->transform.get() != &t) {
            ++it;
            continue;
        }
        // Copied before the erase destroys the entry that holds it. Entries with a dead transform
        // are removed here too, and every link forgets their keys.
        const TransformKey key = it->key;
        it = tracked_.erase(it);
        for (auto& [client, link] : links_) link.Forget(key);
    }
}

void TransformSync::Clear() {
    tracked_.clear();
    links_.clear();
    // Without this, a following run whose clock starts near zero would have its ticks turned away
    // in Tick as already done.
    lastTick_.reset();
}

const SnapshotLink* TransformSync::LinkTo(std::uint64_t clientId) const {
    const auto it = links_.find(clientId);
    return it == links_.end() ? nullptr : &it->second;
}

TransformSync::Tracked* TransformSync::Find(const TransformKey& key) {
    const auto it = std::lower_bound(tracked_.begin(), tracked_.end(), key,
                                     [](const Tracked& a, const TransformKey& k) { return a.key < k; });
    return it != tracked_.end() && it->key == key ? &*it : nullptr;
}

void TransformSync::Tick(double networkTime) {
    if (!(session_.IsServer() || session_.IsConnectedClient())) return;
    // The small addend absorbs rounding in the division: 0.3 / 0.1 comes out just below 3 in
    // doubles and would otherwise floor to tick 2.
    const double ticks = std::floor(networkTime / session_.TickInterval() + 1e-6);
    // Written as a negation so that NaN is turned away as well as negative time; neither can be
    // converted to an unsigned tick.
    if (!(ticks >= 0)) return;
    const auto tick = static_cast<std::uint64_t>(ticks);
    // At most one pass per tick, however many frames fall in it. When a slow frame jumps from tick
    // 5 to 8, only 8 is sampled and sent.
    if (lastTick_ && tick <= *lastTick_) return;
    lastTick_ = tick;

    std::erase_if(tracked_, [](const Tracked& r) { return !r.transform; });
    for (Tracked& r : tracked_) {
        NetworkTransform* t = r.transform.get();
        // A transform driven from elsewhere keeps the pose and ticks that Take stored, so the host
        // relays it with its original sampling tick.
        if (!t->HasAuthority()) continue;
        const QuantizedPose pose = t->Sample();
        if (pose != r.pose) r.changedTick = tick;
        r.pose = pose;
        r.sampledTick = tick;
    }
    if (session_.IsServer()) {
        const auto clients = session_.Host().RemoteClients();
        std::erase_if(links_, [&](const auto& l) { return std::find(clients.begin(), clients.end(), l.first) == clients.end(); });
        for (std::uint64_t id : clients) SendTo(id, tick, false);
    } else {
        SendTo(kServerClientId, tick, true);
    }
}

void TransformSync::SendTo(std::uint64_t clientId, std::uint64_t tick, bool owned) {
    const std::uint64_t self = session_.LocalClientId();
    view_.clear();
    for (const Tracked& r : tracked_) {
        // To the host: what this client owns. To a client: all it does not own.
        if (owned ? r.owner != self : r.owner == clientId) continue;
        view_.push_back({r.key, r.pose, r.sampledTick, r.changedTick});
    }
    const auto snapshot = links_[clientId].Build(tick, view_);
    if (!snapshot) return;
    if (owned) {
        session_.SendToServer(*snapshot, Channel::UnreliableSequenced);
    } else {
        session_.SendToClient(clientId, *snapshot, Channel::UnreliableSequenced);
    }
}

void TransformSync::OnFromClient(std::uint64_t sender, const Snapshot& snapshot) { Received(sender, snapshot); }

void TransformSync::OnFromServer(const Snapshot& snapshot) { Received(kServerClientId, snapshot); }

void TransformSync::Received(std::uint64_t sender, const Snapshot& snapshot) {
    switch (links_[sender].Receive(snapshot, entries_)) {
        case SnapshotLink::Received::Malformed:
            session_.MalformedFrom(sender, "a snapshot that does not decode");
            return;
        case SnapshotLink::Received::Ignored:
            return;
        case SnapshotLink::Received::Taken:
            Take(sender, snapshot, entries_);
            return;
    }
}

void TransformSync::Take(std::uint64_t sender, const Snapshot& s, const std::vector<SnapshotEntry>& entries) {
    const bool fromClient = session_.IsServer();
    for (const SnapshotEntry& e : entries) {
        Tracked* r = Find(e.key);
        if (r == nullptr || !r->transform) {
            // Its spawn is still on its way, or it is gone (and the sender did not know yet when
            // it sent this): honest traffic, dropped. A live object has no transform there:
            // the sender is at fault.
            if (!fromClient) continue;
            const NetworkObject* object = session_.Spawns().Find(e.key.networkId);
            if (object != nullptr && !session_.BehaviourGone(*object, e.key.behaviourIndex, "A snapshot entry"))
                session_.MalformedFrom(sender, "transform of no NetworkTransform");
            continue;
        }
        if (e.partial) {
            // A delta of a transform this side holds, against a state that never held it.
            session_.MalformedFrom(sender, "a delta of a transform against a state without it");
            continue;
        }
        // Only its owner moves a transform; another client's entry for it is dropped.
        if (fromClient && r->owner != sender) continue;
        // The age counts back from the snapshot's tick: tick 100 with age 3 was sampled at 97. An
        // age beyond the tick gives 0 instead of wrapping round.
        const std::uint64_t sampled = s.tick > e.age ? s.tick - e.age : 0;
        // Older samples than the stored one are dropped, equal ones pass. The first entry heard
        // skips the test, because until then sampledTick holds this side's own tick from Add, not
        // one from the sender.
        if (r->heard && sampled < r->sampledTick) continue;
        r->heard = true;
        if (e.pose != r->pose) r->changedTick = lastTick_.value_or(0);
        // A client's repeats at rest are passed on as repeats.
        if (fromClient) r->changedTick = std::max(r->changedTick, lastTick_.value_or(0));
        r->pose = e.pose;
        r->sampledTick = sampled;
        r->transform->Receive(e.pose, static_cast<double>(sampled) * session_.TickInterval());
    }
}

void TransformSync::Follow(double dt) {
    // Iterates over a copy, so a transform added or removed while one follows cannot invalidate
    // the loop.
    auto list = tracked_;
    for (auto& r : list)
        if (NetworkTransform* t = r.transform.get()) t->Follow(dt);
}

}  // namespace ta::net
