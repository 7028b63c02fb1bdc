/*
 * Evaluates the damping setting for one observer at a time, using arguments that OnCreate binds to
 * this object and GetSightDamp merely retargets on each call.
 */
#include "perception/senses/Camouflage.h"

#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

Camouflage::Camouflage() = default;

Camouflage::Camouflage(const Camouflage& other) : Component(other), CamouflageSettings(other) {}

void Camouflage::OnCreate() { m_Args = ScriptArgs(GetObject()); }

float Camouflage::GetSightDamp(SceneObject* observer)
{
    if (!IsActiveAndEnabled())
        return 0.0f;
    m_Args.Target = Ref<SceneObject>(observer);
    return static_cast<float>(m_SightDamping.Get(m_Args));
}

} // namespace vigil
