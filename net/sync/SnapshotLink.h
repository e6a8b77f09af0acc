#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "net/sync/SnapshotCodec.h"
#include "net/wire/Messages.h"

namespace ta::net {

// Transform snapshots between this peer and one other, both ways. Sending: each snapshot is a
// delta against the newest one the other side acknowledged (carrying the motion between that
// one and its own base forward), so a lost snapshot is never waited for: the next one holds
// whatever is still unacknowledged. Receiving: the states of the snapshots taken, for the
// deltas that name them, and the acknowledgement to send back.
class SnapshotLink {
public:
    // Ticks of history on each side; a base older than this is not used (the snapshot is absolute).
    static constexpr std::uint64_t kHistory = 32;
    // Ticks after its last change that a transform is still sent although acknowledged, so that
    // the other side sees it come to rest (and tells a rest from a gap of lost snapshots).
    static constexpr std::uint64_t kRestTicks = 2;

    struct ViewEntry {
        TransformKey key;
        QuantizedPose pose;
        std::uint64_t sampledTick = 0;  // when its owner sampled it
        std::uint64_t changedTick = 0;  // when its pose last changed
    };

    // The snapshot for `tick` of `view` (sorted by key: what the other side should see now), or
    // nothing when no transform is due and there is no new acknowledgement to give.
    std::optional<Snapshot> Build(std::uint64_t tick, std::span<const ViewEntry> view);

    enum class Received { Taken, Ignored, Malformed };
    // Taken: `entries` holds the snapshot's transforms (less forgotten ones; partial ones are
    // for the caller to judge). Ignored: older than one already taken, or a delta against a
    // state this side no longer holds (the sender falls back on its own).
    Received Receive(const Snapshot& s, std::vector<SnapshotEntry>& entries);
    // The newest pose received for a transform (for an object whose spawn arrives late).
    const QuantizedPose* Latest(const TransformKey& key) const;
    // A transform is gone: it leaves the states this side keeps, and its entries in the next
    // kForgetSnapshots snapshots taken (sent before the other side knew) are dropped.
    void Forget(const TransformKey& key);
    static constexpr std::uint64_t kForgetSnapshots = 2 * kHistory;
    std::optional<std::uint64_t> Acknowledged() const { return acked_; }

private:
    struct Kept {
        std::uint64_t tick;
        std::optional<std::uint64_t> base;
        SnapshotState state;
    };
    static const Kept* At(const std::deque<Kept>& list, std::uint64_t tick);
    void TakeAck(const Snapshot& s);

    std::deque<Kept> sent_;                  // as the other side holds them once taken
    std::optional<std::uint64_t> acked_;     // newest of ours the other side has
    std::deque<Kept> received_;
    std::optional<std::uint64_t> newest_;    // newest of theirs we have
    bool owesAck_ = false;                   // a snapshot with transforms came since our last one
    struct Forgotten {
        TransformKey key;
        std::uint64_t at;  // `taken_` when it was forgotten
    };
    std::vector<Forgotten> forgotten_;
    std::uint64_t taken_ = 0;                // snapshots taken so far
    BitWriter bits_;
    std::vector<SnapshotEntry> scratch_;
};

}  // namespace ta::net
