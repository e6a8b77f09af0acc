/*
 * Samples a transform's pose on the owner and shows arriving poses on the other peers. Sample
 * turns the local pose into wire steps, while Receive feeds the interpolator that Follow plays
 * from each frame. SpawnedInternal readies the state of both sides before it registers the
 * behaviour with the session. Receive, Place and Follow return early on the owner, so its own
 * movement is not overwritten.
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
    // Sample then measures movement from the pose at spawn, not from values left by an earlier
    // spawn.
    const TransformSnapshot now = Shown();
    sentPosition_ = now.position;
    sentAngle_ = now.angle;
    const NetworkManager* nm = GetNetworkManager();
    interpolator_.Configure(nm ? nm->Session().TickInterval() : 1.0 / 20, interpolationTicks);
    interpolator_.Reset();
    if (nm) nm->Session().Transforms().Add(*this);
}

void NetworkTransform::DespawnedInternal() {
    if (const NetworkManager* nm = GetNetworkManager()) nm->Session().Transforms().Remove(*this);
    interpolator_.Reset();
}

QuantizedPose NetworkTransform::Sample() {
    const TransformSnapshot now = Shown();
    const Vector3 d = now.position - sentPosition_;
    // Measured against the last pose taken, not the last tick, so slow drift adds up: at 0.0004
    // units a tick, the third tick reaches 0.0012 and passes the default 0.001. One axis over the
    // threshold takes all three.
    if (std::abs(d.x) > positionThreshold || std::abs(d.y) > positionThreshold || std::abs(d.z) > positionThreshold)
        sentPosition_ = now.position;
    if (std::abs(Mathf::DeltaAngle(sentAngle_, now.angle)) > rotationThreshold) sentAngle_ = now.angle;
    return {QuantizePosition(sentPosition_.x), QuantizePosition(sentPosition_.y), QuantizePosition(sentPosition_.z),
            QuantizeAngle(sentAngle_)};
}

namespace {

TransformSnapshot Dequantized(const QuantizedPose& p, double time) {
    return {time, {DequantizePosition(p.x), DequantizePosition(p.y), DequantizePosition(p.z)}, DequantizeAngle(p.angle)};
}

}  // namespace

void NetworkTransform::Receive(const QuantizedPose& pose, double time) {
    if (HasAuthority()) return;
    const TransformSnapshot s = Dequantized(pose, time);
    if (!interpolate) {
        Show(s);
        return;
    }
    // The shown pose is where the blend starts when this is the first sample since a reset.
    interpolator_.Add(s, Shown());
}

void NetworkTransform::Place(const QuantizedPose& pose) {
    if (HasAuthority()) return;
    Show(Dequantized(pose, 0));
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
    // Exactly the 16 bytes of WriteSpawnExtra, three position floats and an angle; fewer or more
    // fail before anything is shown.
    if (!r.ReadVec3(p) || !r.ReadFloat(angle) || r.Remaining() != 0) return false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(angle)) return false;
    if (apply) Show({0, {p.x, p.y, p.z}, angle});
    return true;
}

}  // namespace ta::net
