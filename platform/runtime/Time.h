#pragma once
// The runtime's clocks. Times are seconds since play started, kept in double precision.
// Inside a physics step the scaled clock reads the step's fixed time and fixed delta, as game code
// written for an engine expects; outside it reads the frame's.
#include "platform/runtime/ClockMode.h"

#include <cstdint>

namespace vigil
{

class Time
{
public:
    static constexpr double DEFAULT_FIXED_DELTA = 0.02;
    static constexpr int DEFAULT_MAX_STEPS_PER_FRAME = 8;

    double GetTime() const { return m_InPhysicsStep ? m_FixedTime : m_FrameTime; }
    double GetDeltaTime() const { return m_InPhysicsStep ? m_FixedDelta : m_FrameDelta; }
    double GetUnscaledTime() const { return m_InPhysicsStep ? m_FixedUnscaledTime : m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_InPhysicsStep ? FixedUnscaledDelta() : m_UnscaledDelta; }
    double GetFixedDeltaTime() const { return m_FixedDelta; }
    double GetTimeScale() const { return m_TimeScale; }
    // Frames started so far; 1 during the first frame.
    std::uint64_t GetFrameCount() const { return m_FrameCount; }
    bool IsInPhysicsStep() const { return m_InPhysicsStep; }

    double Now(ClockMode mode) const { return mode == ClockMode::GameTime ? GetTime() : GetUnscaledTime(); }
    double Delta(ClockMode mode) const { return mode == ClockMode::GameTime ? GetDeltaTime() : GetUnscaledDeltaTime(); }

    // Negative or non-finite scales are refused (returns false); 0 pauses game time.
    bool SetTimeScale(double scale);
    // The physics step length; must be positive.
    bool SetFixedDeltaTime(double seconds);
    int GetMaxStepsPerFrame() const { return m_MaxStepsPerFrame; }
    void SetMaxStepsPerFrame(int steps) { m_MaxStepsPerFrame = steps < 1 ? 1 : steps; }

private:
    friend class Runtime;
    double FixedUnscaledDelta() const { return m_TimeScale > 0.0 ? m_FixedDelta / m_TimeScale : 0.0; }

    double m_FrameTime = 0.0;
    double m_FrameDelta = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDelta = 0.0;
    double m_FixedTime = 0.0;
    double m_FixedUnscaledTime = 0.0;
    double m_FixedDelta = DEFAULT_FIXED_DELTA;
    double m_TimeScale = 1.0;
    int m_MaxStepsPerFrame = DEFAULT_MAX_STEPS_PER_FRAME;
    std::uint64_t m_FrameCount = 0;
    bool m_InPhysicsStep = false;
};

} // namespace vigil
