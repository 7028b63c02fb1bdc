#include "perception/senses/SensorFeel.h"

#include "perception/core/Perception.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HitBuffer.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>

namespace vigil
{

namespace
{
// Directions shorter than this are treated as no direction at all.
constexpr float MIN_RAY_LENGTH = 0.00001f;
} // namespace

SensorFeel::SensorFeel() : m_DetectionSpeed(ConstantNumber(1.0)), m_Radius(ConstantNumber(1.0)) {}

SensorFeel::SensorFeel(const SensorFeel& other)
    : TTimedSensor(other), m_DetectionSpeed(other.m_DetectionSpeed), m_Radius(other.m_Radius),
      m_LayerMask(other.m_LayerMask)
{
    m_LastUpdateTime = -999.0f; // runtime state: a copy has never run
}

bool SensorFeel::CanFeel(SceneObject* target) const
{
    const Perception* perception = GetPerception();
    if (target == nullptr || perception == nullptr)
        return false;
    SceneObject& self = perception->GetObject();
    const Vec3 origin = self.GetPosition();
    const Vec3 d = target->GetPosition() - origin;
    const float dist = d.Magnitude();
    // Written so that a radius that is not a number reaches nothing.
    if (!(static_cast<float>(m_Radius.Get(perception->Args())) >= dist))
        return false;
    const Vec3 direction = dist > MIN_RAY_LENGTH ? d / dist : Vec3();
    HitBuffer<HITS> hits;
    const int count = Physics::Of(perception->GetRuntime())
                          .RaycastAll(origin, direction, std::max(dist - RAY_OFFSET, 0.0f), hits.data(), HITS,
                                      static_cast<std::uint32_t>(m_LayerMask), TriggerQuery::Ignore);
    if (count == 0)
        return true;
    const SceneObject& object = hits[0].collider->GetObject();
    return object.IsChildOf(*target) || object.IsChildOf(self);
}

void SensorFeel::OnRun(float step)
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    const float amount = static_cast<float>(m_DetectionSpeed.Get(perception->Args())) * step;
    perception->ForEachTracker([&](const TrackerRef& tracker) {
        SceneObject* target = tracker.GetTarget();
        if (target == nullptr || !CanFeel(target))
            return true;
        perception->AddAwareness(tracker, amount, 1.0f);
        // Felt means felt in full: there is no partial contact.
        if (Trace* trace = Tracing(perception->GetRuntime()))
            trace->Record(&perception->GetObject(), "EventFeel", {{"target", TraceName(target)}, {"score", 1.0}});
        EventFeel.Raise(target);
        return true;
    });
}

} // namespace vigil
