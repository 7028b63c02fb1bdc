/*
 * Two-component float vector passed by value, with the length, angle and interpolation helpers
 * built on its operators. Lengths come from SqrMagnitude, so comparisons can skip the square root.
 * Division by a scalar is unchecked, while Normalized and Angle guard against vectors too short to
 * have a direction.
 */
#pragma once
#include "platform/math/MathUtil.h"

namespace vigil
{

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vec2 One() { return {1.0f, 1.0f}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vec2 Normalized() const
    {
        const float m = Magnitude();
        // A NaN length also fails this comparison and gives zero.
        return m > NORMALIZE_EPSILON ? *this / m : Zero();
    }

    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vec2 a, Vec2 b)
    {
        const float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
        if (denom < 1e-15f)
            return 0.0f;
        // Rounding can push the ratio of two parallel vectors just past 1, where acos returns NaN,
        // hence the clamp.
        return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * RAD_TO_DEG;
    }
    Vec2 ClampMagnitude(float maxLength) const
    {
        // Squares are compared first, so a short vector costs no root. (3, 4) limited to 2.5: 25 >
        // 6.25, giving (1.5, 2).
        const float sq = SqrMagnitude();
        return sq > maxLength * maxLength ? Normalized() * maxLength : *this;
    }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

} // namespace vigil
