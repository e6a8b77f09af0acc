#pragma once
#include <cstdint>
#include <string_view>

#include "net/objects/NetworkBehaviour.h"
#include "net/sync/SnapshotInterpolator.h"
#include "net/sync/SnapshotCodec.h"

namespace ta::net {

// Owner-authoritative sync of a transform's local position and its rotation about z (the hull
// on the tank's root, the turret pivot on a child). The owner samples it at the manager's tick
// rate; the pose it sends moves only when the transform moved beyond a threshold. Snapshots
// (TransformSync) carry it to every other peer, which plays the samples back through a
// SnapshotInterpolator.
class NetworkTransform final : public NetworkBehaviour {
public:
    NetworkTransform() { wantsUpdate = false; }
    std::string_view TypeName() const override { return "NetworkTransform"; }

    float positionThreshold = 0.001f;  // units
    float rotationThreshold = 0.01f;   // degrees
    // Samples of delay on the other peers: each one bridges one more lost packet in a row.
    int interpolationTicks = 3;
    bool interpolate = true;

    bool HasAuthority() const { return IsSpawned() && IsOwner(); }

    // The framework's face.
    // Owner, at a tick: the pose to send (the last one taken, unless the transform has moved
    // beyond a threshold since).
    QuantizedPose Sample();
    // Other peers: the pose its owner had at that network time.
    void Receive(const QuantizedPose& pose, double time);
    // Other peers: a pose newer than the spawn's, shown at once.
    void Place(const QuantizedPose& pose);
    // Other peers, each frame: move towards the played-back pose.
    void Follow(double dt);

private:

    void WriteSpawnExtra(ByteWriter& w) const override;
    bool ReadSpawnExtra(std::span<const std::uint8_t> bytes, bool apply) override;
    void SpawnedInternal() override;
    void DespawnedInternal() override;

    TransformSnapshot Shown() const;
    void Show(const TransformSnapshot& s);

    SnapshotInterpolator interpolator_;
    Vector3 sentPosition_;
    float sentAngle_ = 0;
};

}  // namespace ta::net
