#include "platform/runtime/Runtime.h"

#include "platform/runtime/WorkerPool.h"

#include "platform/runtime/Trace.h"

#include <cmath>

namespace vigil
{

Runtime::Runtime(std::uint64_t seed)
    : m_Random(seed), m_Routines(m_Time, &m_Log), m_MainThread(&m_Log), m_Services(*this), m_Scene(std::make_unique<Scene>(this))
{
    m_Application.EventFocusChange.Add([this](bool focus) {
        if (Trace* trace = Tracing(*this))
            trace->Record(nullptr, TraceEvents::FocusChange, {{TraceEvents::FocusChange.focus, focus}});
    });
    // Every line logged during a run is part of its story, whichever sink prints it.
    m_Log.SetObserver([this](LogLevel level, std::string_view line, const SceneObject* context) {
        if (Trace* trace = Tracing(*this))
        {
            const TraceField fields[] = {{TraceEvents::Log.level, std::string(LogLevelName(level))},
                                         {TraceEvents::Log.text, std::string(line)}};
            trace->Record(context, TraceEvents::Log, fields);
        }
    });
    // So is every object switched on or off, but by the engine's own toggles (SetActiveQuietly).
    m_Scene->EventActiveChange.Add([this](SceneObject& object, bool active) {
        if (Trace* trace = Tracing(*this))
            trace->Record(&object, TraceEvents::ActiveChange, {{TraceEvents::ActiveChange.active, active}});
    });
}

Runtime::~Runtime()
{
    // Posted work is dropped unrun and later posts refused, while what it holds is still alive. Then
    // routines, while everything their frames point at is alive; then the scene, whose handlers may
    // still reach the scene, the routines and the managers; then the managers.
    m_MainThread.Close();
    m_Routines.StopAll();
    m_Scene->Clear();
    m_Routines.StopAll();
    m_Scene.reset();
    // The trace goes with the managers.
    m_Log.SetObserver(nullptr);
    m_Services.Clear();
}

void Runtime::BeginPlay()
{
    m_MainThread.Discard();
    m_Services.Clear();
    m_MainThread.Discard(); // what the managers posted as they went
}

void Runtime::Advance(double deltaSeconds)
{
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0)
        deltaSeconds = 0.0;
    Time& t = m_Time;
    ++t.m_FrameCount;
    t.m_UnscaledDelta = deltaSeconds;
    t.m_UnscaledTime += deltaSeconds;
    t.m_FrameDelta = deltaSeconds * t.m_TimeScale;
    t.m_FrameTime += t.m_FrameDelta;
    EventFrameStart.Raise();

    // The fixed clock catches up with the frame clock; a tiny tolerance keeps 0.02-second frames
    // from losing a step to rounding.
    constexpr double TOLERANCE = 1e-9;
    const double frameStart = t.m_FrameTime - t.m_FrameDelta;
    const double unscaledStart = t.m_UnscaledTime - t.m_UnscaledDelta;
    int steps = 0;
    while (t.m_FixedTime + t.m_FixedDelta <= t.m_FrameTime + TOLERANCE)
    {
        if (steps == t.m_MaxStepsPerFrame)
        {
            // Too far behind: drop the backlog rather than spiral.
            const double lag = t.m_FrameTime - t.m_FixedTime;
            t.m_FixedTime += std::floor(lag / t.m_FixedDelta) * t.m_FixedDelta;
            break;
        }
        t.m_FixedTime += t.m_FixedDelta;
        // Steps only happen while game time moves, so the time scale is positive here. A step still
        // catching up on an earlier frame reads as the frame's start.
        t.m_FixedUnscaledTime = unscaledStart + std::max(0.0, t.m_FixedTime - frameStart) / t.m_TimeScale;
        if (t.m_FixedUnscaledTime > t.m_UnscaledTime)
            t.m_FixedUnscaledTime = t.m_UnscaledTime;
        t.m_InPhysicsStep = true;
        EventPhysicsStep.Raise();
        m_Scene->Tick(TickPhase::PhysicsStep);
        t.m_InPhysicsStep = false;
        ++steps;
    }

    m_MainThread.Drain();
    m_Scene->Tick(TickPhase::Update);
    EventFrame.Raise();
    m_Routines.ResumeDue();
    m_Scene->Tick(TickPhase::LateUpdate);
    EventAfterFrame.Raise();
    m_Scene->FlushDestroyed();
}

int Runtime::GetWorkerThreads() const { return m_WorkerThreads > 0 ? m_WorkerThreads : WorkerPool::HardwareThreads(); }

void Runtime::Simulate(double seconds, double frameSeconds)
{
    if (!(frameSeconds > 0.0))
        return;
    const auto frames = static_cast<long long>(std::llround(seconds / frameSeconds));
    for (long long i = 0; i < frames; ++i)
        Advance(frameSeconds);
}

} // namespace vigil
