#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/objects/NetworkBehaviour.h"
#include "net/sync/SnapshotInterpolator.h"
#include "net/wire/Messages.h"

namespace ta::net {

// Owner-authoritative sync of a transform's local position and its rotation about z (the hull
// on the tank's root, the turret pivot on a child). The owner samples at the manager's tick
// rate and sends, on the unreliable channel, only what moved beyond a threshold (and the last
// change a few more times, so a lost packet cannot leave a resting object short of its place).
// Every other peer plays the samples back through a SnapshotInterpolator.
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
    // Owner, at a tick: what to send, or nothing when nothing moved.
    std::optional<TransformUpdate> Sample(double networkTime);
    // Other peers: a received update.
    void Receive(const TransformUpdate& update);
    // Other peers, each frame: move towards the played-back pose.
    void Follow(double dt);

private:
    static constexpr int kResends = 3;

    void WriteSpawnExtra(ByteWriter& w) const override;
    bool ReadSpawnExtra(std::span<const std::uint8_t> bytes, bool apply) override;
    void SpawnedInternal() override;
    void DespawnedInternal() override;

    TransformSnapshot Shown() const;
    void Show(const TransformSnapshot& s);

    SnapshotInterpolator interpolator_;
    Vector3 sentPosition_;
    float sentAngle_ = 0;
    int positionResends_ = 0;
    int angleResends_ = 0;
};

}  // namespace ta::net
