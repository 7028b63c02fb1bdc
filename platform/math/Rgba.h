/*
 * Blends and scales colours as plain values. The arithmetic treats alpha like the other channels
 * and does not clamp, so a sum or difference can leave [0, 1].
 */
#pragma once
#include "platform/math/MathUtil.h"

namespace vigil
{

// A linear colour of four 32-bit floats, each nominally in [0, 1].
struct Rgba
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }
    static constexpr Rgba Red() { return {1, 0, 0, 1}; }
    static constexpr Rgba Green() { return {0, 1, 0, 1}; }
    static constexpr Rgba Blue() { return {0, 0, 1, 1}; }
    static constexpr Rgba Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }

    constexpr bool operator==(const Rgba&) const = default;
    // Alpha is scaled too: White() * 0.5f is a half-transparent grey, not an opaque one.
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Rgba operator+(Rgba o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator-(Rgba o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }

    // Limiting t keeps the blend between x and y: t = 1.5 acts as 1, t = -2 as 0.
    static Rgba Lerp(Rgba x, Rgba y, float t) { return x + (y - x) * Clamp01(t); }
    // Perceived brightness, the usual Rec. 601 weights.
    float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

} // namespace vigil
