#pragma once
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "net/serialize/BitStream.h"

namespace ta::net {

// A networked transform: its object's network id and its behaviour's index there.
struct TransformKey {
    std::uint64_t networkId = 0;
    std::uint32_t behaviourIndex = 0;
    auto operator<=>(const TransformKey&) const = default;
};

// A transform as the wire carries it (TransformQuantization.h): position in steps, angle in
// 1/65536 of a turn.
struct QuantizedPose {
    std::int32_t x = 0, y = 0, z = 0;
    std::uint16_t angle = 0;
    bool operator==(const QuantizedPose&) const = default;
};

struct StateEntry {
    TransformKey key;
    QuantizedPose pose;
};
// Every transform one side knows at one tick, sorted by key.
using SnapshotState = std::vector<StateEntry>;
const QuantizedPose* Find(const SnapshotState& state, const TransformKey& key);

// One transform in a snapshot; `age` is how many ticks before the snapshot's tick its owner
// sampled it (0 but for a client's transform that the host passes on). `partial` (decoding only):
// the entry leaves a field at the base's value but the base does not hold the transform, so its
// pose is not known. The sender's base held it and the receiver's has dropped it since (the
// object was despawned while the snapshot was on its way), or the sender is at fault.
struct SnapshotEntry {
    TransformKey key;
    QuantizedPose pose;
    std::uint32_t age = 0;
    bool partial = false;
};

// What a body is a delta against: the state of the snapshot it names (`newer`, `ticksSince` before
// it) and, when both ends still hold it, that snapshot's own base (`older`, `span` ticks before
// `newer`), from which the motion between the two is carried forward as the prediction.
struct SnapshotBase {
    const SnapshotState* newer = nullptr;
    std::uint64_t ticksSince = 0;
    const SnapshotState* older = nullptr;
    std::uint64_t span = 0;
};

inline constexpr std::uint32_t kMaxSnapshotAge = 1u << 16;

// The body, in bits: a prediction flag (set when `older` is used), the Exp-Golomb count of
// entries, then per entry (sorted by key): the network id (the first absolutely, later ones as
// the step from the one before), the behaviour index (for a second transform of the same object
// as the step past the one before, less one), the age, a position flag and an angle flag, then
// the position's three and the angle's residuals against the prediction (signed Exp-Golomb;
// the angle's modulo a turn). A field without its flag keeps the base's value. A transform the
// base does not hold is predicted as zero and carries both fields.
void EncodeSnapshotBody(std::span<const SnapshotEntry> entries, const SnapshotBase& base, BitWriter& out);
// Strict: false when the bits do not decode to exactly such a body. An entry that keeps a field
// of a transform the base does not hold decodes as `partial`: what it means is for the caller.
bool DecodeSnapshotBody(std::span<const std::uint8_t> body, const SnapshotBase& base,
                        std::vector<SnapshotEntry>& entries);

// The state after a snapshot: the base's (if any) with the poses of the entries put in (but for
// partial ones, whose poses are not known).
SnapshotState ApplySnapshot(const SnapshotState* base, std::span<const SnapshotEntry> entries);

}  // namespace ta::net
