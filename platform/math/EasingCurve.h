#pragma once
// Easing curves for tweens and transitions: Linear and the Penner families in In, Out and InOut forms.
// Ease maps normalised progress t in [0, 1] to eased progress with Ease(c, 0) = 0 and Ease(c, 1) = 1.
// Back and Elastic overshoot outside [0, 1] in between; Bounce stays inside but is not monotonic.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vigil
{

// Stored in files by name (EasingCurveName); the values are contiguous from 0.
enum class EasingCurve : std::int32_t
{
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    SineIn,
    SineOut,
    SineInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

inline constexpr std::size_t EASING_CURVE_COUNT = static_cast<std::size_t>(EasingCurve::BounceInOut) + 1;

// t is clamped to [0, 1] (NaN reads as 0). A value outside the enum eases linearly.
float Ease(EasingCurve curve, float t);

// "QuadIn", "Linear", ...; "Unknown" for a value outside the enum.
std::string_view EasingCurveName(EasingCurve curve);

// Reads a name written by EasingCurveName, ignoring ASCII case. On failure returns false and leaves
// *out untouched.
bool ParseEasingCurve(std::string_view name, EasingCurve* out);

} // namespace vigil
