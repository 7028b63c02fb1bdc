#pragma once
// Unit quaternion rotations in the engine's convention: left-handed, y up, z forward.
// Euler angles are in degrees and are applied z first, then x, then y
// (Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
#include "platform/math/Vec3.h"

namespace vigil
{

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible;
    // identity for a zero forward.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Shortest rotation that turns `from` onto `to`.
    static Quat FromToRotation(Vec3 from, Vec3 to);
    static Quat Slerp(Quat a, Quat b, float t);
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(Quat a, Quat b);
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);

    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    Vec3 Forward() const { return *this * Vec3::Forward(); }
    Vec3 Up() const { return *this * Vec3::Up(); }
    Vec3 Right() const { return *this * Vec3::Right(); }

    // Composition: (a * b) rotates by b first, then by a.
    constexpr Quat operator*(Quat o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates a vector.
    constexpr Vec3 operator*(Vec3 v) const
    {
        const float tx = 2.0f * (y * v.z - z * v.y);
        const float ty = 2.0f * (z * v.x - x * v.z);
        const float tz = 2.0f * (x * v.y - y * v.x);
        return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz),
                v.z + w * tz + (x * ty - y * tx)};
    }
    // Rotates a vector by the inverse rotation.
    constexpr Vec3 InverseRotate(Vec3 v) const { return Quat{-x, -y, -z, w} * v; }
    constexpr bool operator==(const Quat&) const = default;
};

} // namespace vigil
