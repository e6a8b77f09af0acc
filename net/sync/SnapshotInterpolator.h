#pragma once
#include <deque>
#include <optional>

#include "engine/core/Math.h"

namespace ta::net {

// A pose as the owner sampled it, stamped with the owner's network time.
struct TransformSnapshot {
    double time = 0;
    Vector3 position;
    float angle = 0;  // degrees about z
};

// Plays received poses back a few ticks late, so that a lost or late packet is bridged by the
// ones around it instead of showing as a stop. The playback clock runs on the frame time and
// leans (by at most a quarter) towards "newest sample minus the buffer", so latency and its
// drift are absorbed without knowing them; it never runs past the newest sample.
class SnapshotInterpolator {
public:
    void Configure(double tickInterval, int bufferTicks);
    void Reset();

    // `shown` is the pose on screen now, where the first sample starts from. After a rest (the
    // owner repeats its last change a few times and then sends nothing) the object is taken to
    // have stood still until one tick before `s`, rather than gliding over the whole pause.
    void Add(const TransformSnapshot& s, const TransformSnapshot& shown);
    // The pose to show after `dt` more seconds; nothing before the first sample.
    std::optional<TransformSnapshot> Advance(double dt);

    double Delay() const { return tickInterval_ * bufferTicks_; }
    bool Empty() const { return buffer_.empty(); }
    // The newest sample's values, which a partial update fills in from.
    const TransformSnapshot* Newest() const { return buffer_.empty() ? nullptr : &buffer_.back(); }

private:
    double tickInterval_ = 1.0 / 30;
    int bufferTicks_ = 3;
    double playback_ = 0;
    bool repeating_ = false;  // the newest sample repeated the one before it
    std::deque<TransformSnapshot> buffer_;
};

}  // namespace ta::net
