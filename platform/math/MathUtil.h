#pragma once
// Scalar helpers shared by the vector, rotation and colour types.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vigil
{

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG_TO_RAD = PI / 180.0f;
inline constexpr float RAD_TO_DEG = 180.0f / PI;
// Vectors shorter than this normalise to zero instead of amplifying noise.
inline constexpr float NORMALIZE_EPSILON = 1e-5f;
inline constexpr float FLOAT_EPSILON = std::numeric_limits<float>::denorm_min();

// The float a double narrows to; nullopt for NaN and for values that would round to infinity. A
// value just beyond the largest float (as "3.4028235e38" reads) becomes the largest float.
inline std::optional<float> NarrowToFloat(double value)
{
    // Halfway between the largest float and 2^128: at or beyond it a double rounds to infinity.
    constexpr double ROUNDING_LIMIT = 0x1.ffffffp127;
    constexpr float LARGEST = std::numeric_limits<float>::max();
    if (!(std::fabs(value) < ROUNDING_LIMIT))
        return std::nullopt;
    if (std::fabs(value) > static_cast<double>(LARGEST))
        return value > 0 ? LARGEST : -LARGEST;
    return static_cast<float>(value);
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a equals b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline bool Approximately(float a, float b)
{
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace vigil
