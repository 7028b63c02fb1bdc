/*
 * Computes eased progress from one formula per family and converts curves to and from their names.
 * Ease settles the endpoints, splits the curve's number into a family and a form, then calls
 * EaseIn or EaseInOut; the Out form is EaseIn reflected. The curve enum, Family and the name table
 * rely on one shared order, so a new curve has to be added to them together.
 */
#include "platform/math/EasingCurve.h"

#include "platform/math/MathUtil.h"

#include <array>
#include <cmath>

namespace vigil
{

namespace
{

// Indexed by the enum's value, so the order must match EasingCurve exactly.
constexpr std::array<std::string_view, EASING_CURVE_COUNT> NAMES = {
    "Linear",    "QuadIn",    "QuadOut",     "QuadInOut", "CubicIn",   "CubicOut",   "CubicInOut",
    "QuartIn",   "QuartOut",  "QuartInOut",  "QuintIn",   "QuintOut",  "QuintInOut", "SineIn",
    "SineOut",   "SineInOut", "ExpoIn",      "ExpoOut",   "ExpoInOut", "CircIn",     "CircOut",
    "CircInOut", "BackIn",    "BackOut",     "BackInOut", "ElasticIn", "ElasticOut", "ElasticInOut",
    "BounceIn",  "BounceOut", "BounceInOut",
};

// Penner's constants: the Back overshoot (about 10 %), its InOut variant, and the Elastic periods.
constexpr float BACK_C1 = 1.70158f;
// Makes the Back formula in EaseIn end at 1, since BACK_C3 - BACK_C1 = 1.
constexpr float BACK_C3 = BACK_C1 + 1.0f;
constexpr float BACK_C2 = BACK_C1 * 1.525f;
constexpr float ELASTIC_C4 = 2.0f * PI / 3.0f;
constexpr float ELASTIC_C5 = 2.0f * PI / 4.5f;

// Ease casts a computed number to this type, so the order must follow the curve enum's groups of
// three, with Linear at 0.
enum class Family
{
    Linear,
    Quad,
    Cubic,
    Quart,
    Quint,
    Sine,
    Expo,
    Circ,
    Back,
    Elastic,
    Bounce,
};

// Four parabolas of equal curvature, each shifted to its own arc. They join at height 1 because N1
// is D1 squared: at t = 2 / D1 the second arc gives 0.25 + 0.75 = 1.
float BounceOut(float t)
{
    constexpr float N1 = 7.5625f;
    constexpr float D1 = 2.75f;
    if (t < 1.0f / D1) return N1 * t * t;
    if (t < 2.0f / D1)
    {
        t -= 1.5f / D1;
        return N1 * t * t + 0.75f;
    }
    if (t < 2.5f / D1)
    {
        t -= 2.25f / D1;
        return N1 * t * t + 0.9375f;
    }
    t -= 2.625f / D1;
    return N1 * t * t + 0.984375f;
}

// The In form of a family on t in [0, 1]; Out and InOut are its reflections.
float EaseIn(Family family, float t)
{
    switch (family)
    {
    case Family::Linear:
        return t;
    case Family::Quad:
        return t * t;
    case Family::Cubic:
        return t * t * t;
    case Family::Quart:
        return t * t * t * t;
    case Family::Quint:
        return t * t * t * t * t;
    case Family::Sine:
        return 1.0f - std::cos(t * PI * 0.5f);
    case Family::Expo:
        // The bare formula would give 2^-10, about 0.001, at t = 0.
        return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    case Family::Circ:
        return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Family::Back:
        return BACK_C3 * t * t * t - BACK_C1 * t * t;
    case Family::Elastic:
        if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
        return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * ELASTIC_C4);
    case Family::Bounce:
        return 1.0f - BounceOut(1.0f - t);
    }
    return t;
}

float EaseInOut(Family family, float t)
{
    switch (family)
    {
    case Family::Back:
    {
        // Penner widens the overshoot for the two-sided form.
        const float u = 2.0f * t;
        if (t < 0.5f) return u * u * ((BACK_C2 + 1.0f) * u - BACK_C2) * 0.5f;
        const float v = u - 2.0f;
        return (v * v * ((BACK_C2 + 1.0f) * v + BACK_C2) + 2.0f) * 0.5f;
    }
    case Family::Elastic:
    {
        // At t = 0.5 the sine is -1, so both branches give 0.5 and the halves meet.
        const float s = std::sin((20.0f * t - 11.125f) * ELASTIC_C5);
        if (t < 0.5f) return -std::exp2(20.0f * t - 10.0f) * s * 0.5f;
        return std::exp2(-20.0f * t + 10.0f) * s * 0.5f + 1.0f;
    }
    default:
        // Each half runs the In form at double speed and half height: QuadInOut gives 0.125 at t =
        // 0.25 and 0.875 at t = 0.75.
        return t < 0.5f ? EaseIn(family, 2.0f * t) * 0.5f : 1.0f - EaseIn(family, 2.0f - 2.0f * t) * 0.5f;
    }
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

} // namespace

float Ease(EasingCurve curve, float t)
{
    // Exact endpoints for every curve, whatever the rounding of the formulas.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const auto index = static_cast<std::int32_t>(curve);
    if (index <= 0 || index >= static_cast<std::int32_t>(EASING_CURVE_COUNT)) return t;
    // After Linear the curves come in threes per family: In, Out, InOut.
    const auto family = static_cast<Family>((index - 1) / 3 + 1);
    // CubicOut is number 5, so the family is 4 / 3 + 1 = 2 (Cubic) and the remainder 1 selects
    // Out.
    switch ((index - 1) % 3)
    {
    case 0:
        return EaseIn(family, t);
    case 1:
        return 1.0f - EaseIn(family, 1.0f - t);
    default:
        return EaseInOut(family, t);
    }
}

std::string_view EasingCurveName(EasingCurve curve)
{
    const auto index = static_cast<std::int32_t>(curve);
    if (index < 0 || index >= static_cast<std::int32_t>(EASING_CURVE_COUNT)) return "Unknown";
    return NAMES[static_cast<std::size_t>(index)];
}

bool ParseEasingCurve(std::string_view name, EasingCurve* out)
{
    if (out == nullptr) return false;
    for (std::size_t i = 0; i < NAMES.size(); ++i)
    {
        if (EqualsIgnoringCase(name, NAMES[i]))
        {
            *out = static_cast<EasingCurve>(i);
            return true;
        }
    }
    // "Unknown" is not in the table, so that result of EasingCurveName does not parse back.
    return false;
}

} // namespace vigil
