#pragma once
// What the stimulus meters (LuminanceUI, NoiseUI, SmellUI) share: the smoothed value they show, the
// ratio of a value between a meter's minimum and maximum, and the trace of the ratios they show.
#include "perception/core/UpdateMode.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/SmoothedFloat.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace vigil
{

class Runtime;

// A displayed value chasing its target with a critically damped spring of half the smoothing time it
// is given, without a speed limit.
struct MeterValue
{
    float Target = 0.0f;
    SmoothedFloat Smoothed{0.0f, 0.1f};

    float Current() const { return Smoothed.GetValue(); }
    void Reset(float value)
    {
        Target = value;
        Smoothed.Reset(value);
    }
    void Update(float smoothTime, float deltaTime)
    {
        Smoothed.m_SmoothTime = smoothTime * 0.5f;
        Smoothed.Update(Target, deltaTime);
    }
};

// 0 when min equals max (or the value is not a number); else (x - min) / (max - min) within [0, 1].
inline float MeterRatio(float x, float min, float max)
{
    if (min == max)
        return 0.0f;
    const float ratio = (x - min) / (max - min);
    if (!(ratio > 0.0f))
        return 0.0f;
    return ratio < 1.0f ? ratio : 1.0f;
}

// Whether a meter re-reads its source now: every frame, or once `interval()` seconds have passed
// since `last`, which then moves to `now`. The interval is read only in Interval mode.
template <typename Interval>
bool ReReadDue(UpdateInterval mode, float now, float& last, Interval&& interval)
{
    if (mode == UpdateInterval::EveryFrame)
        return true;
    if (!(now >= last + static_cast<float>(interval())))
        return false;
    last = now;
    return true;
}

// Reports a section's ratio to the trace when it moves by a hundredth or more from the last report
// (a smoothed value would otherwise report every frame while it settles).
class MeterReport
{
public:
    void Offer(Runtime& runtime, const SceneObject& object, std::string_view section, float ratio);

private:
    std::int64_t m_Reported = INT64_MIN;
};

} // namespace vigil
