/*
 * Implements the larger rotation, vector and smoothing routines behind the maths types. Angles go
 * in and out in degrees and become radians just around the trigonometric calls. Euler composes
 * AngleAxis turns with the quaternion product, and interpolated quaternions are renormalised so
 * that rounding error does not build up. Zero-length directions and axes yield zero or identity
 * instead of a division by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace ta {

namespace Mathf {
bool Approximately(float a, float b) {
    // The tolerance grows with the operands: near 1000 it is about 0.001. The Epsilon floor makes
    // two zeros compare equal, since the test is a strict less-than.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Round(float v) { return std::nearbyint(v); }  // default rounding mode is to-nearest-even

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x by a fraction that stays between 0 and 1 for non-negative x, so a long
    // frame cannot make the motion blow up.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance to maxSpeed * smoothTime caps the speed. The target is then shifted to
    // match, which is why the real one is kept in originalTo.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // The two sides agree when the step has passed the real target; the result then snaps to it
    // and the velocity becomes zero.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

float DeltaAngle(float current, float target) {
    // From 10 to 350 the wrapped difference is 340, which the next line turns into the shorter
    // -20. A half turn stays +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
}  // namespace Mathf

Vector2 Vector2::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
    // Expects a unit normal. Direction (1, -1) against normal (0, 1) has dot -1, so twice the
    // normal is added, giving (1, 1).
    return direction - normal * (2.0f * Dot(direction, normal));
}

Vector3 Vector3::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}

Vector3 Vector3::Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // The zero test matters when maxDelta is negative, where d / m would divide zero by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}

bool Approximately(const Vector3& a, const Vector3& b, float tolerance) {
    return (a - b).magnitude() <= tolerance;
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    Quaternion qx = AngleAxis(xDeg, Vector3::right());
    Quaternion qy = AngleAxis(yDeg, Vector3::up());
    Quaternion qz = AngleAxis(zDeg, Vector3::forward());
    // The rightmost factor acts first. eulerAngles() inverts exactly this product, so the two must
    // change together.
    return (qy * qx * qz).normalized();
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    Vector3 u{x, y, z};
    // Expands q * v * Inverse(q) into two cross products; this holds for unit quaternions.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the threshold
// allows about 0.16 degrees.
bool Quaternion::operator==(const Quaternion& o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;  // take the short way round
    Quaternion r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                 a.w + (b.w * sign - a.w) * t};
    return r.normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    float cosTheta = Dot(a, b);
    Quaternion bb = b;
    if (cosTheta < 0.0f) {
        bb = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Below about 3.6 degrees of rotation sin(theta) nears zero and the divisions below lose
    // precision, so blend linearly instead.
    if (cosTheta > 0.9995f) return Lerp(a, bb, t);
    float theta = std::acos(cosTheta);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return Quaternion{a.x * sa + bb.x * sb, a.y * sa + bb.y * sb, a.z * sa + bb.z * sb, a.w * sa + bb.w * sb}
        .normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Rounding can push the dot product above 1, where acos returns NaN.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The zero angle has been returned above,
    // so the division is defined.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = from.normalized(), t = to.normalized();
    float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) return identity();
    // Opposite directions have no unique axis and a near-zero cross product. Pick one
    // perpendicular to f, starting from the x axis and switching to y when f itself lies along x.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(f, t);
    // The cross product has length sin(angle) and w is 1 + cos(angle); normalising that gives the
    // half-angle quaternion without trigonometry.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // Forward is parallel to up, or up is zero, so there is no right vector and the roll is left
    // to the shortest rotation.
    if (r.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f, to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component known to be large enough, so s never nears
    // zero. For the identity matrix trace is 3, s is 4 and w is 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    Quaternion q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // With x near +90 or -90 degrees, y and z turn about the same axis. The whole turn is given to
    // y and z is set to 0.
    if (std::fabs(sinX) > 0.9999f) {
        ex = std::copysign(Mathf::PI / 2.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0.0f;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // Snaps a value just under a full turn to 0, so a tiny negative angle does not read as
        // almost 360.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace ta
