#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "net/sync/SnapshotLink.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkSession;
class NetworkTransform;

// The session's spawned NetworkTransforms and the snapshots that carry them. At each tick of
// the manager's tick rate the owner samples the transforms it owns; then the host sends each
// client one snapshot of every transform that client does not own (its own, and those of the
// other clients as they last reached it), and a client sends the host one of those it owns.
class TransformSync {
public:
    explicit TransformSync(NetworkSession& session) : session_(session) {}

    void Add(NetworkTransform& t);
    void Remove(NetworkTransform& t);
    void Clear();

    // Each frame's send phase: at a new tick, sample and send.
    void Tick(double networkTime);
    void OnFromClient(std::uint64_t sender, const Snapshot& snapshot);
    void OnFromServer(const Snapshot& snapshot);
    void Follow(double dt);
    void ClientLeft(std::uint64_t clientId) { links_.erase(clientId); }

    // The link to a client (host) or to the host (a client, under kServerClientId); null before
    // the first snapshot either way.
    const SnapshotLink* LinkTo(std::uint64_t clientId) const;

private:
    struct Tracked {
        Ref<NetworkTransform> transform;
        TransformKey key;
        std::uint64_t owner = 0;
        QuantizedPose pose;
        std::uint64_t sampledTick = 0;
        std::uint64_t changedTick = 0;
        bool heard = false;  // a snapshot of its owner brought it
    };

    Tracked* Find(const TransformKey& key);
    void SendTo(std::uint64_t clientId, std::uint64_t tick, bool owned);
    void Received(std::uint64_t sender, const Snapshot& snapshot);
    // Each entry of a snapshot taken from `sender`, checked.
    void Take(std::uint64_t sender, const Snapshot& s, const std::vector<SnapshotEntry>& entries);

    NetworkSession& session_;
    std::vector<Tracked> tracked_;  // by key
    std::map<std::uint64_t, SnapshotLink> links_;
    std::optional<std::uint64_t> lastTick_;
    std::vector<SnapshotLink::ViewEntry> view_;
    std::vector<SnapshotEntry> entries_;
};

}  // namespace ta::net
