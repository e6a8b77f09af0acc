/*
 * Provides the float helpers, vectors and quaternion used for geometry, as plain value types with
 * their small operations inline. Operators return new values, while the compound forms change the
 * left side. Vector2 and Vector3 convert into each other implicitly, so 2D values can enter 3D
 * calls. Multiplying a quaternion by a vector rotates the vector, and the rotation functions
 * expect quaternions of unit length.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace ta {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
// The degree/radian factors the game's heading formula is written with.
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Deg2Rad = 0.017453292f;
// The smallest normal positive float, not the rounding step near 1: adding it to 1 changes
// nothing.
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Abs(float v) { return std::fabs(v); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
// Zero counts as positive, so the result is 1 or -1 and never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// Needs lo <= hi. A NaN fails both comparisons and is returned as it is.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Extrapolates outside [0, 1]: from 0 to 10 with t = 1.5 gives 15, where Lerp stops at 10.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 to avoid dividing by zero. The ends may be in falling order: from 10 to 0,
// the value 2.5 gives 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself once it is within one step makes repeated calls land exactly on it
    // instead of swinging around it.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
// floor rounds down for negatives too, so -30 with length 360 wraps to 330. The clamp absorbs
// rounding error, which means length itself can come back. length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Takes y before x and returns radians in [-PI, PI].
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Sqrt(float v) { return std::sqrt(v); }
bool Approximately(float a, float b);
// Round half to even: 58.5 -> 58, 59.5 -> 60.
float Round(float v);
// Ties go to the even number, so 2.5 gives 2 and 3.5 gives 4. The rounded value must fit an int,
// or the conversion is undefined.
int RoundToInt(float v);
// Smoothly approaches target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
// Signed shortest turn in degrees from current to target, in (-180, 180]; inputs may lie outside
// one full turn.
float DeltaAngle(float current, float target);
}  // namespace Mathf

// Declared early because each vector type has a constructor taking the other.
struct Vector3;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2(const Vector3& v);  // drops z

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root; compare it with a squared length.
    float sqrMagnitude() const { return x * x + y * y; }
    // Vectors no longer than 1e-5 become zero, so the result has length 1 or 0 and callers can
    // test for zero.
    Vector2 normalized() const;
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    static Vector2 Reflect(Vector2 direction, Vector2 normal);

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Has no zero check: dividing by 0 gives infinities or NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison; use Approximately for tolerance.
    constexpr bool operator==(const Vector2&) const = default;
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    // z may be omitted, so a pair of floats makes a point in the z = 0 plane.
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const;
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign: Cross(up, forward) is right.
    static Vector3 Cross(const Vector3& a, const Vector3& b);
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    // Multiplies component by component, unlike Dot, which sums the products.
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact per component, so any NaN makes the vectors unequal.
    constexpr bool operator==(const Vector3&) const = default;
};
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }
// Defined here because reading v.x needs the complete Vector3.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// The tolerance is an absolute distance, not relative to size as in Mathf::Approximately.
bool Approximately(const Vector3& a, const Vector3& b, float tolerance = 1e-4f);

// Holds the axis times sin(angle / 2) in x, y, z and cos(angle / 2) in w. The constructors do not
// normalise, so whoever fills in the components must keep the length at 1.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Degrees; applied z first, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Normalised linear interpolation; t is clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Turns at a constant rate as t grows, which Lerp does only approximately. It takes the
    // shorter arc and clamps t to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    // Negates the axis part only, which is the inverse for unit quaternions and no others.
    static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Degrees in [0, 180], without a direction.
    static float Angle(const Quaternion& a, const Quaternion& b);

    Quaternion normalized() const;
    // Degrees in [0, 360).
    Vector3 eulerAngles() const;

    // a * b applies b first, then a, so the order cannot be swapped in general.
    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(const Vector3& v) const;
    bool operator==(const Quaternion& o) const;  // same rotation within a small tolerance
};

}  // namespace ta
