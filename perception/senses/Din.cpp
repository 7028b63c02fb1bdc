/*
 * Gives a din two separate outputs: a value for listening perceptions and a volume for the
 * player's audio. While enabled, the din is registered with the HearManager; GetValue multiplies
 * roll-off by level and then subtracts obstruction. OnUpdate drives the audio source on its own
 * and never uses GetValue.
 */
#include "perception/senses/Din.h"

#include "perception/core/Perception.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Obstruction.h"
#include "platform/audio/AudioVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>

namespace vigil
{

Din::Din() = default;

Din::Din(const Din& other) : Component(other), DinSettings(other) {}

void Din::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void Din::OnEnable()
{
    GetRuntime().Service<HearManager>().InsertLocalDin(this);
    if (AudioSource* source = m_AudioSource.Get())
        source->Play();
}

void Din::OnDisable()
{
    // A missing manager is accepted here, since there is then no registration left to undo.
    if (auto* manager = GetRuntime().GetServices().Find<HearManager>())
        manager->RemoveLocalDin(this);
    if (AudioSource* source = m_AudioSource.Get())
        source->Stop();
}

float Din::RollOff(std::int32_t index, float t)
{
    const auto last = static_cast<std::int32_t>(ROLL_OFF.size()) - 1;
    // Index 6 is linear, so t = 0.25 gives 0.75; an index of 20 is read as 12.
    return 1.0f - Ease(ROLL_OFF[static_cast<std::size_t>(std::clamp(index, 0, last))], std::clamp(t, 0.0f, 1.0f));
}

float Din::GetValue(const Perception* perception) const
{
    if (perception == nullptr || !IsActiveAndEnabled())
        return 0.0f;
    SceneObject& listener = perception->GetObject();
    m_Args.Target = Ref<SceneObject>(&listener);
    const Vec3 center = GetObject().GetPosition();
    const float d = Vec3::Distance(listener.GetPosition(), center);
    // Leaving at d equal to the radius also covers a radius of 0, so the division below cannot
    // divide by zero.
    if (d >= m_Radius)
        return 0.0f;
    float v = RollOff(m_RollOff, d / m_Radius);
    v *= static_cast<float>(m_Level.Get(m_Args));
    // Subtracted after the level is applied: with a linear curve, radius 5, distance 2 and level
    // 0.75 the value is 0.6 * 0.75 = 0.45, and a damping of 0.5 takes it to -0.05.
    if (m_UseObstruction.m_Enabled)
        v -= Obstruction::GetNoiseDamp(center, &listener, m_UseObstruction.MaskOr());
    return v;
}

void Din::OnUpdate()
{
    AudioSource* source = m_AudioSource.Get();
    if (source == nullptr)
        return;
    AudioListener* listener = m_AudioListener.Get();
    if (listener == nullptr)
    {
        // The scene is searched only while the kept reference is empty; until a listener turns up,
        // the volume is left as it was.
        listener = AudioListener::Find(GetScene());
        if (listener == nullptr)
            return;
        m_AudioListener = Ref<AudioListener>(listener);
    }
    const float d = Vec3::Distance(listener->GetObject().GetPosition(), GetObject().GetPosition());
    // The sound fades linearly whatever the roll-off: what the player hears, not what guards hear.
    const float fade = m_Radius > 0.0f ? 1.0f - std::min(d / m_Radius, 1.0f) : 0.0f;
    source->SetVolume(m_Volume * fade * GetRuntime().Service<AudioVolumes>().Ambient);
}

} // namespace vigil
