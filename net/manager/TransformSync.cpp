/*
 * Moves transform samples between peers through one list of references. Sending samples each
 * transform this peer has authority over and picks the route by role; receiving resolves the
 * network id and behaviour index to a local transform and hands it the sample. Samples from
 * clients are checked for ownership before they are applied and relayed, while those from the
 * server are applied without that check.
 */
#include "net/manager/TransformSync.h"

#include <algorithm>

#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkObject.h"
#include "net/sync/NetworkTransform.h"

namespace ta::net {

void TransformSync::Add(NetworkTransform& t) {
    // Removing first keeps a transform listed once however often it is added.
    Remove(t);
    transforms_.emplace_back(t);
}

void TransformSync::Remove(NetworkTransform& t) {
    // Also sweeps out references whose transform is gone, so the list sheds them on each add or
    // remove.
    std::erase_if(transforms_, [&](const Ref<NetworkTransform>& r) { return !r || r.get() == &t; });
}

void TransformSync::SendOwned(double networkTime) {
    // Iterates over a copy, so an Add or Remove made during the loop cannot invalidate it.
    auto list = transforms_;
    for (auto& ref : list) {
        NetworkTransform* t = ref.get();
        if (t == nullptr || !t->HasAuthority()) continue;
        auto update = t->Sample(networkTime);
        if (!update) continue;
        if (session_.IsServer()) {
            session_.SendToClients(*update, Channel::UnreliableSequenced);
        } else {
            session_.SendToServer(*update, Channel::UnreliableSequenced);
        }
    }
}

NetworkTransform* TransformSync::Target(const TransformUpdate& update, std::uint64_t* owner) {
    NetworkObject* object = session_.Spawns().Find(update.networkId);
    if (object == nullptr) return nullptr;  // despawned while the sample was on its way
    *owner = object->OwnerClientId();
    return dynamic_cast<NetworkTransform*>(object->BehaviourAt(update.behaviourIndex));
}

void TransformSync::OnFromClient(std::uint64_t sender, const TransformUpdate& update) {
    std::uint64_t owner = 0;
    NetworkTransform* t = Target(update, &owner);
    if (t == nullptr) {
        const NetworkObject* object = session_.Spawns().Find(update.networkId);
        // Target gives null for a missing object and for a wrong behaviour alike. The second
        // lookup separates them: a late sample for a despawned object is dropped quietly, and only
        // a bad index on a live object can count against the sender.
        if (object != nullptr && !session_.BehaviourGone(*object, update.behaviourIndex, "A transform update"))
            session_.MalformedFrom(sender, "transform of no NetworkTransform");
        return;
    }
    if (owner != sender) {
        session_.MalformedFrom(sender, "transform of an object it does not own");
        return;
    }
    t->Receive(update);
    session_.SendToClients(update, Channel::UnreliableSequenced, sender);
}

void TransformSync::OnFromServer(const TransformUpdate& update) {
    std::uint64_t owner = 0;
    if (NetworkTransform* t = Target(update, &owner)) t->Receive(update);
}

void TransformSync::Follow(double dt) {
    auto list = transforms_;
    for (auto& ref : list)
        if (NetworkTransform* t = ref.get()) t->Follow(dt);
}

}  // namespace ta::net
