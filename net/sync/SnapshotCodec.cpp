/*
 * Packs a sorted list of transform poses into bits as differences from an earlier state, and
 * unpacks it again. Encoder and decoder both call Predict, so a residual restores the exact pose
 * only when both ends hold the same base. ApplySnapshot then merges the entries into that base,
 * and the result can serve as the base of a later snapshot. The arithmetic is all on integers,
 * which keeps the two ends from rounding differently.
 */
#include "net/sync/SnapshotCodec.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ta::net {
namespace {

const QuantizedPose kZero{};

// A fast mover carried far ahead can leave the 32-bit range; both ends clamp alike, so the
// residual still fits the same prediction.
std::int32_t ClampToI32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Extends the motion from older to newer in a straight line. With older 100, newer 110, a span of
// 2 and 3 ticks since, it gives 110 + 10 * 3 / 2 = 125. Multiplying before dividing keeps the
// fraction until the end, and a span of zero must not get here.
std::int64_t Carry(std::int64_t newer, std::int64_t older, const SnapshotBase& b) {
    return newer + (newer - older) * static_cast<std::int64_t>(b.ticksSince) / static_cast<std::int64_t>(b.span);
}

// The base's pose (what an absent field keeps) and the prediction residuals are taken against.
struct Prediction {
    const QuantizedPose* held;  // null when the base does not hold the transform
    QuantizedPose predicted;
};

Prediction Predict(const TransformKey& key, const SnapshotBase& b, bool carry) {
    const QuantizedPose* held = b.newer != nullptr ? Find(*b.newer, key) : nullptr;
    if (held == nullptr) return {nullptr, kZero};
    // A transform that only the newer state holds has no known motion, so it is predicted to stand
    // still.
    const QuantizedPose* before = carry ? Find(*b.older, key) : nullptr;
    if (before == nullptr) return {held, *held};
    QuantizedPose p;
    p.x = ClampToI32(Carry(held->x, before->x, b));
    p.y = ClampToI32(Carry(held->y, before->y, b));
    p.z = ClampToI32(Carry(held->z, before->z, b));
    // Wrapping to 16 signed bits takes the short way round: from 65500 to 100 is a turn of +136,
    // not -65400.
    const auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(held->angle - before->angle));
    p.angle = static_cast<std::uint16_t>(held->angle + turn * static_cast<std::int64_t>(b.ticksSince) /
                                                           static_cast<std::int64_t>(b.span));
    return {held, p};
}

bool Carries(const SnapshotBase& b) { return b.newer != nullptr && b.older != nullptr && b.span > 0; }

}  // namespace

// Binary search, so the state must be sorted by key. The pointer goes into the state and lasts
// only until that is changed.
const QuantizedPose* Find(const SnapshotState& state, const TransformKey& key) {
    const auto it = std::lower_bound(state.begin(), state.end(), key,
                                     [](const StateEntry& e, const TransformKey& k) { return e.key < k; });
    return it != state.end() && it->key == key ? &it->pose : nullptr;
}

// Entries must be in strictly rising key order, or the unsigned steps below wrap.
void EncodeSnapshotBody(std::span<const SnapshotEntry> entries, const SnapshotBase& base, BitWriter& out) {
    const bool carry = Carries(base);
    out.Write(carry ? 1 : 0, 1);
    out.WriteGolomb(entries.size());
    const SnapshotEntry* previous = nullptr;
    for (const SnapshotEntry& e : entries) {
        if (previous == nullptr || previous->key.networkId != e.key.networkId) {
            out.WriteGolomb(e.key.networkId - (previous ? previous->key.networkId : 0));
            out.WriteGolomb(e.key.behaviourIndex);
        } else {
            out.WriteGolomb(0);
            // Indices 0 and then 2 on one object are written as 2 - 0 - 1 = 1.
            out.WriteGolomb(e.key.behaviourIndex - previous->key.behaviourIndex - 1);
        }
        // The decoder rejects a greater age, so an older sample is sent with the limit.
        out.WriteGolomb(std::min(e.age, kMaxSnapshotAge));
        const Prediction p = Predict(e.key, base, carry);
        // The flags compare with the held pose, which an absent field keeps, while residuals are
        // taken from the prediction. With x held at 110 and predicted at 125, a transform still at
        // 110 on every axis sends no position; one now at 124 sends -1 for x.
        const bool position = p.held == nullptr || p.held->x != e.pose.x || p.held->y != e.pose.y || p.held->z != e.pose.z;
        const bool angle = p.held == nullptr || p.held->angle != e.pose.angle;
        out.Write(position ? 1 : 0, 1);
        out.Write(angle ? 1 : 0, 1);
        if (position) {
            out.WriteSignedGolomb(static_cast<std::int64_t>(e.pose.x) - p.predicted.x);
            out.WriteSignedGolomb(static_cast<std::int64_t>(e.pose.y) - p.predicted.y);
            out.WriteSignedGolomb(static_cast<std::int64_t>(e.pose.z) - p.predicted.z);
        }
        if (angle)
            out.WriteSignedGolomb(static_cast<std::int16_t>(static_cast<std::uint16_t>(e.pose.angle - p.predicted.angle)));
        previous = &e;
    }
}

bool DecodeSnapshotBody(std::span<const std::uint8_t> body, const SnapshotBase& base,
                        std::vector<SnapshotEntry>& entries) {
    BitReader r(body);
    std::uint64_t carryBit = 0, count = 0;
    if (!r.Read(1, carryBit) || !r.ReadGolomb(count)) return false;
    // The sender's flag decides, so a receiver that holds an older state the sender did not use
    // still predicts without it.
    const bool carry = carryBit == 1;
    if (carry && !Carries(base)) return false;  // the sender predicted from a state we do not hold
    // Every entry takes at least six bits: a bound before anything is allocated.
    if (count > body.size() * 8 / 6) return false;
    // Filled apart from the caller's list, which stays as it was when decoding fails.
    std::vector<SnapshotEntry> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        SnapshotEntry e;
        std::uint64_t idStep = 0, index = 0, age = 0, hasPosition = 0, hasAngle = 0;
        if (!r.ReadGolomb(idStep) || !r.ReadGolomb(index)) return false;
        // A zero step means the same object as the entry before; only the first entry may have it
        // for a network id of 0.
        if (!out.empty() && idStep == 0) {
            index += static_cast<std::uint64_t>(out.back().key.behaviourIndex) + 1;
            if (index <= out.back().key.behaviourIndex) return false;  // wrapped
        }
        const std::uint64_t previousId = out.empty() ? 0 : out.back().key.networkId;
        if (idStep > std::numeric_limits<std::uint64_t>::max() - previousId) return false;
        e.key.networkId = previousId + idStep;
        if (index > std::numeric_limits<std::uint32_t>::max()) return false;
        e.key.behaviourIndex = static_cast<std::uint32_t>(index);
        if (!r.ReadGolomb(age) || age > kMaxSnapshotAge) return false;
        e.age = static_cast<std::uint32_t>(age);
        if (!r.Read(1, hasPosition) || !r.Read(1, hasAngle)) return false;
        const Prediction p = Predict(e.key, base, carry);
        e.partial = p.held == nullptr && !(hasPosition && hasAngle);
        e.pose = p.held != nullptr ? *p.held : kZero;
        if (hasPosition) {
            std::int64_t d[3];
            const std::int32_t predicted[3] = {p.predicted.x, p.predicted.y, p.predicted.z};
            std::int32_t* fields[3] = {&e.pose.x, &e.pose.y, &e.pose.z};
            for (int k = 0; k < 3; ++k) {
                if (!r.ReadSignedGolomb(d[k])) return false;
                // Two 32-bit values differ by less than 2^32, so no valid residual is lost, and
                // the sum below cannot overflow 64 bits.
                if (d[k] < -(1ll << 33) || d[k] > (1ll << 33)) return false;
                const std::int64_t v = predicted[k] + d[k];
                if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                    return false;
                *fields[k] = static_cast<std::int32_t>(v);
            }
        }
        if (hasAngle) {
            std::int64_t d = 0;
            if (!r.ReadSignedGolomb(d) || d < std::numeric_limits<std::int16_t>::min() ||
                d > std::numeric_limits<std::int16_t>::max())
                return false;
            // The cast wraps modulo a turn: 65530 with a residual of 16 gives 10.
            e.pose.angle = static_cast<std::uint16_t>(p.predicted.angle + d);
        }
        out.push_back(e);
    }
    if (!r.AtEnd()) return false;
    entries = std::move(out);
    return true;
}

// Merges two lists sorted by key in one pass, so the result is sorted too, as Find needs.
SnapshotState ApplySnapshot(const SnapshotState* base, std::span<const SnapshotEntry> entries) {
    SnapshotState out;
    out.reserve((base ? base->size() : 0) + entries.size());
    // Without a base both iterators are value-initialized and compare equal, so the loop takes
    // entries only.
    auto b = base ? base->begin() : SnapshotState::const_iterator{};
    const auto bEnd = base ? base->end() : SnapshotState::const_iterator{};
    auto e = entries.begin();
    while (b != bEnd || e != entries.end()) {
        if (e == entries.end() || (b != bEnd && b->key < e->key)) {
            out.push_back(*b++);
        } else {
            // Skipping the base's copy lets the entry replace it and keeps the key from appearing
            // twice.
            if (b != bEnd && b->key == e->key) ++b;
            if (!e->partial) out.push_back({e->key, e->pose});
            ++e;
        }
    }
    return out;
}

}  // namespace ta::net
