/*
 * Turns a transform's local pose into thresholded, quantized updates on the owner and plays
 * received ones back elsewhere. SpawnedInternal sets the baseline that Sample compares with and
 * adds the object to the session's transforms, which DespawnedInternal undoes. Receive feeds the
 * interpolator and Follow shows what it yields; both return at once for the owner, so playback
 * never fights the pose being sampled.
 */
#include "net/sync/NetworkTransform.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/wire/TransformQuantization.h"

namespace ta::net {
namespace {

float AngleOf(const Transform& t) { return t.localEulerAngles().z; }

}  // namespace

TransformSnapshot NetworkTransform::Shown() const {
    return {0, transform().localPosition(), AngleOf(transform())};
}

void NetworkTransform::Show(const TransformSnapshot& s) {
    transform().SetLocalPosition(s.position);
    transform().SetLocalRotation(Quaternion::Euler(0, 0, s.angle));
}

void NetworkTransform::SpawnedInternal() {
    const TransformSnapshot now = Shown();
    sentPosition_ = now.position;
    sentAngle_ = now.angle;
    positionResends_ = angleResends_ = 0;
    const NetworkManager* nm = GetNetworkManager();
    interpolator_.Configure(nm ? nm->Session().TickInterval() : 1.0 / 30, interpolationTicks);
    interpolator_.Reset();
    if (nm) nm->Session().Transforms().Add(*this);
}

void NetworkTransform::DespawnedInternal() {
    if (const NetworkManager* nm = GetNetworkManager()) nm->Session().Transforms().Remove(*this);
    interpolator_.Reset();
}

std::optional<TransformUpdate> NetworkTransform::Sample(double networkTime) {
    const TransformSnapshot now = Shown();
    TransformUpdate u;
    u.networkId = NetworkObjectId();
    u.behaviourIndex = NetworkBehaviourIndex();
    u.time = networkTime;
    const Vector3 d = now.position - sentPosition_;
    // Measured from the last sent position, not the previous sample, so slow drift adds up: with a
    // threshold of 0.001, steps of 0.0004 go out on the third.
    if (std::abs(d.x) > positionThreshold || std::abs(d.y) > positionThreshold || std::abs(d.z) > positionThreshold) {
        sentPosition_ = now.position;
        // The change goes out now and again on the next three samples that see no further one; a
        // new change restarts the count.
        positionResends_ = kResends;
        u.flags |= TransformUpdate::kHasPosition;
    } else if (positionResends_ > 0) {
        --positionResends_;
        u.flags |= TransformUpdate::kHasPosition;
    }
    if (std::abs(Mathf::DeltaAngle(sentAngle_, now.angle)) > rotationThreshold) {
        sentAngle_ = now.angle;
        angleResends_ = kResends;
        u.flags |= TransformUpdate::kHasRotation;
    } else if (angleResends_ > 0) {
        --angleResends_;
        u.flags |= TransformUpdate::kHasRotation;
    }
    if (u.flags == 0) return std::nullopt;
    // Built from the stored baseline rather than the current pose, so repeats are identical.
    // SnapshotInterpolator::Add compares samples for equality to recognise a rest.
    u.x = QuantizePosition(sentPosition_.x);
    u.y = QuantizePosition(sentPosition_.y);
    u.z = QuantizePosition(sentPosition_.z);
    u.rotationZ = QuantizeAngle(sentAngle_);
    return u;
}

void NetworkTransform::Receive(const TransformUpdate& u) {
    if (HasAuthority()) return;
    // A part whose flag is unset keeps its newest received value. The pose on screen lags behind
    // that, so it serves only before the first sample.
    TransformSnapshot s = interpolator_.Newest() ? *interpolator_.Newest() : Shown();
    s.time = u.time;
    if (u.flags & TransformUpdate::kHasPosition)
        s.position = {DequantizePosition(u.x), DequantizePosition(u.y), DequantizePosition(u.z)};
    if (u.flags & TransformUpdate::kHasRotation) s.angle = DequantizeAngle(u.rotationZ);
    if (!interpolate) {
        Show(s);
        return;
    }
    interpolator_.Add(s, Shown());
}

void NetworkTransform::Follow(double dt) {
    if (HasAuthority() || !interpolate) return;
    if (auto s = interpolator_.Advance(dt)) Show(*s);
}

void NetworkTransform::WriteSpawnExtra(ByteWriter& w) const {
    const TransformSnapshot now = Shown();
    w.WriteVec3({now.position.x, now.position.y, now.position.z});
    w.WriteFloat(now.angle);
}

bool NetworkTransform::ReadSpawnExtra(std::span<const std::uint8_t> bytes, bool apply) {
    ByteReader r(bytes);
    WireVec3 p;
    float angle = 0;
    // The payload must be exactly what WriteSpawnExtra wrote, with nothing left over. Both checks
    // come before Show, so a rejected payload never moves the object, and apply = false only
    // validates.
    if (!r.ReadVec3(p) || !r.ReadFloat(angle) || r.Remaining() != 0) return false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(angle)) return false;
    if (apply) Show({0, {p.x, p.y, p.z}, angle});
    return true;
}

}  // namespace ta::net
