#include "net/sync/SnapshotInterpolator.h"

#include <algorithm>
#include <cmath>

namespace ta::net {
namespace {

// Beyond this many ticks without a sample the owner has been at rest, not losing packets.
constexpr double kRestTicks = 3.5;

TransformSnapshot Blend(const TransformSnapshot& a, const TransformSnapshot& b, double t) {
    const double span = b.time - a.time;
    const float f = span > 0 ? static_cast<float>(std::clamp((t - a.time) / span, 0.0, 1.0)) : 1.0f;
    return {t, Vector3::Lerp(a.position, b.position, f), a.angle + Mathf::DeltaAngle(a.angle, b.angle) * f};
}

}  // namespace

void SnapshotInterpolator::Configure(double tickInterval, int bufferTicks) {
    tickInterval_ = tickInterval > 0 ? tickInterval : 1.0 / 30;
    bufferTicks_ = std::max(1, bufferTicks);
}

void SnapshotInterpolator::Reset() {
    buffer_.clear();
    playback_ = 0;
    repeating_ = false;
}

void SnapshotInterpolator::Add(const TransformSnapshot& s, const TransformSnapshot& shown) {
    if (!std::isfinite(s.time)) return;
    if (!buffer_.empty() && s.time <= buffer_.back().time) return;  // older than what we have
    const bool first = buffer_.empty();
    // A silence after repeated equal samples is a rest (the owner repeats its last change and then
    // stops sending); a silence in the middle of a motion is lost packets, bridged by the blend.
    if (first || (s.time - buffer_.back().time > kRestTicks * tickInterval_ && repeating_)) {
        TransformSnapshot still = first ? shown : buffer_.back();
        still.time = s.time - tickInterval_;
        buffer_.push_back(still);
    }
    repeating_ = !first && buffer_.back().position == s.position && buffer_.back().angle == s.angle;
    buffer_.push_back(s);
    if (first) playback_ = s.time - Delay();
}

std::optional<TransformSnapshot> SnapshotInterpolator::Advance(double dt) {
    if (buffer_.empty()) return std::nullopt;
    const double newest = buffer_.back().time;
    const double error = (newest - Delay()) - playback_;
    if (std::abs(error) > std::max(2 * Delay(), 0.25)) {
        playback_ = newest - Delay();
    } else {
        playback_ += dt * (1.0 + std::clamp(error, -0.25, 0.25));
    }
    playback_ = std::min(playback_, newest);
    // Keep one sample at or before the playback time, to blend from.
    while (buffer_.size() > 1 && buffer_[1].time <= playback_) buffer_.pop_front();
    if (buffer_.size() == 1 || playback_ <= buffer_.front().time) {
        TransformSnapshot s = buffer_.front();
        s.time = playback_;
        return s;
    }
    return Blend(buffer_[0], buffer_[1], playback_);
}

}  // namespace ta::net
