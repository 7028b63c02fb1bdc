/*
 * Decides when a timed sensor works and lets that work be split across the passes of a physics
 * step. TickTiming runs due work at once, while PlanStep applies the same timing ahead and leaves
 * the run to Sense and ApplyStep. Both routes end by setting m_LastUpdateTime, from which the next
 * interval counts.
 */
#include "perception/core/TSensor.h"

#include "perception/core/Perception.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

SenseStamp SenseStamp::Of(const Perception& perception)
{
    const Scene& scene = perception.GetObject().GetScene();
    return {scene.GetTransformEpoch(), scene.GetStructureVersion(), perception.GetCortex().Version()};
}

TTimedSensor::TTimedSensor() : m_Interval(RandomNumber(0.0, 2.0)) {}

void TTimedSensor::Describe(FieldVisitor& v)
{
    EditorListItem::Describe(v);
    v("m_Update", m_Update);
    v("m_Interval", m_Interval);
}

void TTimedSensor::Run(float deltaTime)
{
    if (m_Update == UpdateMode::Manual)
        RunWork(deltaTime);
}

void TTimedSensor::TickTiming()
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    switch (m_Update)
    {
    case UpdateMode::Manual:
        return;
    case UpdateMode::Interval:
    {
        // A new reading every time: a random interval changes from check to check.
        const float interval = static_cast<float>(m_Interval.Get(perception->Args()));
        // After a run at 10.0 with a reading of 0.5, work is due from 10.5 on. The starting -999
        // makes the first check due at once for ordinary intervals.
        if (perception->Time() >= m_LastUpdateTime + interval)
            RunWork(interval);
        return;
    }
    case UpdateMode::EveryFrame:
        RunWork(perception->DeltaTime());
        return;
    }
}

TSensor::Plan TTimedSensor::PlanStep()
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return Plan::Idle;
    float step = 0.0f;
    switch (m_Update)
    {
    case UpdateMode::Manual:
        return Plan::Idle;
    case UpdateMode::Interval:
    {
        // The default interval is random, so it has no fixed value: the run goes whole and
        // TickTiming takes the reading.
        const double* interval = m_Interval.Fixed();
        if (interval == nullptr)
            return Plan::Whole;
        if (!(perception->Time() >= m_LastUpdateTime + static_cast<float>(*interval)))
            return Plan::Idle;
        step = static_cast<float>(*interval);
        break;
    }
    case UpdateMode::EveryFrame:
        step = perception->DeltaTime();
        break;
    }
    if (!PrepareRun(step))
        return Plan::Whole;
    m_SplitStep = step;
    // Stamped after PrepareRun, so only changes made after the snapshot count as a mismatch in
    // ApplyStep.
    m_SplitStamp = SenseStamp::Of(*perception);
    return Plan::Split;
}

void TTimedSensor::ApplyStep()
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    // Something changed since the plan: sense again here, the whole way.
    if (!(SenseStamp::Of(*perception) == m_SplitStamp))
    {
        RunWork(m_SplitStep);
        return;
    }
    ApplyRun();
    m_LastUpdateTime = perception->Time();
}

void TTimedSensor::RunWork(float step)
{
    OnRun(step);
    // Counts from the actual run, not the due time: due at 10.5 but run at 10.6, a 0.5 interval is
    // next due at 11.1.
    if (Perception* perception = GetPerception())
        m_LastUpdateTime = perception->Time();
}

} // namespace vigil
