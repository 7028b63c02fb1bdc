/*
 * Three-component float vector passed by value, with the products, projections and limited steps
 * that geometry code needs. Methods return new vectors except for the compound assignments, which
 * change the object in place. Helpers that divide by a length treat a tiny one as a special case
 * instead of producing infinities; the plain division operators do not.
 */
#pragma once
// Left-handed, y up, z forward, x right.
#include "platform/math/MathUtil.h"

namespace vigil
{

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vec3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vec3 Back() { return {0.0f, 0.0f, -1.0f}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // The zero vector when shorter than NORMALIZE_EPSILON.
    Vec3 Normalized() const
    {
        const float m = Magnitude();
        return m > NORMALIZE_EPSILON ? *this / m : Zero();
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 Cross(Vec3 a, Vec3 b)
    {
        // The order of the operands sets the sign: Cross(Right(), Up()) is Forward(), and swapping
        // them gives Back().
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
    // Enough for comparing distances, without the square root; compare it with a squared limit.
    static float SqrDistance(Vec3 a, Vec3 b) { return (a - b).SqrMagnitude(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1,
    // 3, 0).
    static Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vec3 a, Vec3 b)
    {
        const float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
        if (denom < 1e-15f)
            return 0.0f;
        // The clamp absorbs rounding that would put the cosine just outside [-1, 1] and make acos
        // return NaN.
        return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * RAD_TO_DEG;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) on (0, 2,
    // 0) is scaled by 6 / 4 and gives (0, 3, 0).
    static Vec3 Project(Vec3 v, Vec3 onNormal)
    {
        const float sq = onNormal.SqrMagnitude();
        return sq < FLOAT_EPSILON ? Zero() : onNormal * (Dot(v, onNormal) / sq);
    }
    // With a nearly zero normal the projection is zero, so v comes back unchanged.
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance)
    {
        const Vec3 d = target - current;
        const float dist = d.Magnitude();
        // Returning target itself avoids overshoot and rounding drift on arrival. The zero test
        // matters when maxDistance is negative, where the first test fails and the division below
        // would be by zero.
        if (dist <= maxDistance || dist == 0.0f)
            return target;
        return current + d / dist * maxDistance;
    }
    Vec3 ClampMagnitude(float maxLength) const
    {
        const float sq = SqrMagnitude();
        return sq > maxLength * maxLength ? Normalized() * maxLength : *this;
    }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

} // namespace vigil
