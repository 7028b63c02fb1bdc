/*
 * Works out how much an object damps a sense, and how much all the objects along a straight line
 * damp it together. The single-object getters share one evaluation, which reads a setting with
 * arguments bound when the component is enabled. The path versions cast a ray from the emitting
 * point to the receiver, look for an obstruction on the object of each hit collider, and add up
 * what the matching getter returns.
 */
#include "perception/senses/Obstruction.h"

#include "platform/physics/Collider.h"
#include "platform/physics/HitBuffer.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

Obstruction::Obstruction() = default;

Obstruction::Obstruction(const Obstruction& other) : Component(other), ObstructionSettings(other) {}

void Obstruction::OnEnable() { m_Args = ScriptArgs(GetObject()); }

float Obstruction::Damp(const NumberSource& damping, SceneObject* target)
{
    if (!IsActiveAndEnabled())
        return 0.0f;
    // Self stays as OnEnable bound it; only the target changes from query to query, so the
    // arguments hold the latest target until the next call.
    m_Args.Target = Ref<SceneObject>(target);
    return static_cast<float>(damping.Get(m_Args));
}

float Obstruction::GetSightDamp(SceneObject* target) { return Damp(m_SightDamping, target); }
float Obstruction::GetNoiseDamp(SceneObject* target) { return Damp(m_NoiseDamping, target); }
float Obstruction::GetScentDamp(SceneObject* target) { return Damp(m_ScentDamping, target); }

float Obstruction::PathDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask,
                            float (Obstruction::*instanceDamp)(SceneObject*))
{
    if (receiver == nullptr)
        return 0.0f;
    Runtime* runtime = receiver->GetScene().GetRuntime();
    if (runtime == nullptr)
        return 0.0f;
    const Vec3 d = receiver->GetPosition() - position;
    const float dist = d.Magnitude();
    // Points that practically coincide have no direction to normalise; their ray length below is 0
    // as well. At a distance of 2 the ray is 1.995 long.
    const Vec3 direction = dist > 0.00001f ? d / dist : Vec3();
    // A buffer per call rather than one shared: a damping setting evaluated below may itself ask
    // for a path, and must not overwrite the hits being summed.
    HitBuffer<HITS> hits;
    const int count = Physics::Of(*runtime).RaycastAll(position, direction, std::max(dist - RAY_OFFSET, 0.0f),
                                                       hits.data(), HITS, layerMask, TriggerQuery::Collide);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        if (auto* obstruction = hits[i].collider->GetObject().GetComponent<Obstruction>())
            sum += (obstruction->*instanceDamp)(receiver);
    return sum;
}

float Obstruction::GetNoiseDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask)
{
    // The parameter's member-pointer type selects the one-argument instance overload, not this
    // static one.
    return PathDamp(position, receiver, layerMask, &Obstruction::GetNoiseDamp);
}

float Obstruction::GetScentDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask)
{
    return PathDamp(position, receiver, layerMask, &Obstruction::GetScentDamp);
}

} // namespace vigil
