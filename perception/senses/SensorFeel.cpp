#include "perception/senses/SensorFeel.h"

#include "perception/core/Perception.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HitBuffer.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <utility>

namespace vigil
{

namespace
{
// Directions shorter than this are treated as no direction at all.
constexpr float MIN_RAY_LENGTH = 0.00001f;
} // namespace

SensorFeel::SensorFeel() = default;

SensorFeel::SensorFeel(const SensorFeel& other) : TTimedSensor(other), FeelSettings(other)
{
    m_LastUpdateTime = -999.0f; // runtime state: a copy has never run
}

bool SensorFeel::CanFeel(SceneObject* target) const
{
    const Perception* perception = GetPerception();
    if (target == nullptr || perception == nullptr)
        return false;
    const float radius = static_cast<float>(m_Radius.Get(perception->Args()));
    return Contact(perception->GetObject().GetPosition(), radius, target->GetPosition(), *target);
}

bool SensorFeel::Contact(Vec3 origin, float radius, Vec3 position, const SceneObject& target) const
{
    const Perception* perception = GetPerception();
    const Vec3 d = position - origin;
    const float dist = d.Magnitude();
    // Written so that a radius that is not a number reaches nothing.
    if (!(radius >= dist))
        return false;
    const Vec3 direction = dist > MIN_RAY_LENGTH ? d / dist : Vec3();
    HitBuffer<HITS> hits;
    const int count = Physics::Of(perception->GetRuntime())
                          .RaycastAll(origin, direction, std::max(dist - RAY_OFFSET, 0.0f), hits.data(), HITS,
                                      static_cast<std::uint32_t>(m_LayerMask), TriggerQuery::Ignore);
    if (count == 0)
        return true;
    const SceneObject& object = hits[0].collider->GetObject();
    return object.IsChildOf(target) || object.IsChildOf(perception->GetObject());
}

bool SensorFeel::PrepareRun(float step)
{
    Perception* perception = GetPerception();
    const double* speed = m_DetectionSpeed.Fixed();
    const double* radius = m_Radius.Fixed();
    if (perception == nullptr || speed == nullptr || radius == nullptr)
        return false;
    m_SplitAmount = static_cast<float>(*speed) * step;
    m_SplitRadius = static_cast<float>(*radius);
    m_SplitOrigin = perception->GetObject().GetPosition();
    m_SplitTargets.clear();
    // Positions are read now, so that the sense pass finds every transform up to date. Nothing
    // tracks or untracks here: the list is read as it stands.
    std::as_const(*perception).ForEachTracker([&](const Tracker& tracker) {
        const SceneObject* target = tracker.GetTarget();
        m_SplitTargets.push_back({TrackerRef(*perception->GetCortex().Pool(), tracker),
                                  target != nullptr ? target->GetPosition() : Vec3(), false});
    });
    return true;
}

void SensorFeel::Sense()
{
    for (Contacted& c : m_SplitTargets)
        if (const SceneObject* target = c.tracker.GetTarget())
            c.felt = Contact(m_SplitOrigin, m_SplitRadius, c.position, *target);
}

void SensorFeel::ApplyRun()
{
    Perception* perception = GetPerception();
    // A listener of this very run may change things: from then on each target is felt anew. Only a
    // contact runs other code, so the stamp is looked at again after one.
    bool fresh = true;
    for (const Contacted& c : m_SplitTargets)
    {
        SceneObject* target = c.tracker.GetTarget();
        if (target == nullptr)
            continue;
        const bool felt = fresh ? c.felt : CanFeel(target);
        if (!felt)
            continue;
        Felt(*perception, c.tracker, *target, m_SplitAmount);
        fresh = fresh && SenseStamp::Of(*perception) == m_SplitStamp;
    }
}

void SensorFeel::Felt(Perception& perception, const TrackerRef& tracker, SceneObject& target, float amount)
{
    perception.AddAwareness(tracker, amount, 1.0f);
    // Felt means felt in full: there is no partial contact.
    if (Trace* trace = Tracing(perception.GetRuntime()))
        trace->Record(&perception.GetObject(), TraceEvents::Feel,
                      {{TraceEvents::Feel.target, TraceName(&target)}, {TraceEvents::Feel.score, 1.0}});
    EventFeel.Raise(&target);
}

void SensorFeel::OnRun(float step)
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    const float amount = static_cast<float>(m_DetectionSpeed.Get(perception->Args())) * step;
    perception->ForEachTracker([&](const TrackerRef& tracker) {
        SceneObject* target = tracker.GetTarget();
        if (target != nullptr && CanFeel(target))
            Felt(*perception, tracker, *target, amount);
        return true;
    });
}

} // namespace vigil
