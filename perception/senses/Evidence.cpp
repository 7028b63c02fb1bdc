/*
 * Holds the tampered state of a piece of evidence and, while it is tampered, makes it noticeable
 * by noise and scent on update. Both paths find the perceptions in range, ask for the tag shown to
 * each one, skip those that already know that tag as tampered, and call InvestigateEvidence where
 * the sensor picks it up. Enabled evidence is also kept in SpatialHashEvidence, from OnEnable to
 * OnDisable. The Cortex method at the end resolves the tag for its own perception and passes it on
 * with the state.
 */
#include "perception/senses/Evidence.h"

#include "perception/core/Cortex.h"
#include "perception/core/Perception.h"
#include "perception/senses/EmitNoise.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/StimulusScent.h"
#include "perception/senses/SpatialHashEvidence.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

Evidence::Evidence() = default;

Evidence::Evidence(const Evidence& other) : Component(other), EvidenceSettings(other) {}

void Evidence::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void Evidence::OnEnable() { SpatialHashEvidence::Insert(GetRuntime(), this); }

void Evidence::OnDisable() { SpatialHashEvidence::Remove(GetRuntime(), this); }

void Evidence::OnStart()
{
    // Going through SetTampered gives a tampered start the same events and trace records as a
    // later change.
    if (m_StartTampered)
        SetTampered(true);
}

std::string Evidence::GetTag(SceneObject* looker)
{
    // The looker stays behind as the target in m_Args after this call, so noise and scent read
    // their radius and level with fresh arguments instead.
    m_Args.Target = Ref<SceneObject>(looker);
    return m_Tag.Get(m_Args);
}

void Evidence::SetTampered(bool tampered)
{
    if (tampered == m_IsTampered)
        return;
    // The state is stored before the events are raised, so a handler sees the new value, and one
    // that sets the same state again is stopped by the check above.
    m_IsTampered = tampered;
    if (tampered)
    {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), TraceEvents::Tamper);
        EventTamper.Raise();
    }
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::Change, {{TraceEvents::Change.tampered, tampered}});
    EventChange.Raise();
}

void Evidence::OnUpdate()
{
    if (!m_IsTampered)
        return;
    if (m_EmitNoise)
        EmitNoise();
    if (m_EmitScent)
        EmitScent();
}

void Evidence::EmitNoise()
{
    // Settings are read for the evidence itself, not for a looker.
    const ScriptArgs own(GetObject());
    const auto radius = static_cast<float>(m_NoiseRadius.Get(own));
    const auto level = static_cast<float>(m_NoiseLevel.Get(own));
    Runtime& runtime = GetRuntime();
    runtime.Service<HearManager>();
    const Vec3 position = GetObject().GetPosition();
    ForEachListener(runtime, position, radius, m_Perceptions, [&](Perception& perception, vigil::SensorHear& hear) {
        // The tag must be asked for inside the visit, because two listeners may be shown different
        // tags and each memory is searched by its own.
        const std::string tag = GetTag(&perception.GetObject());
        if (perception.GetEvidence(tag))
            return; // already known as tampered
        const float intensity = hear.GetStimulusIntensity(StimulusNoise(tag, position, radius, level));
        // The test uses the intensity this sensor works out, not the raw level. The noise is not
        // passed to OnReceiveNoise here; a listener that hears it goes straight to the evidence.
        if (hear.CanHearStimulusIntensity(intensity))
            perception.InvestigateEvidence(*this);
    });
}

void Evidence::EmitScent()
{
    Runtime& runtime = GetRuntime();
    const auto now = static_cast<float>(runtime.GetTime().GetTime()); // scaled game time, not a perception's clock
    // With an interval of 1 and the last emission at 12.0, an update at 12.9 returns and one at
    // 13.0 emits. The last time starts at 0, so evidence first tampered at 8.0 gives off scent on
    // its next update.
    if (now < m_LastTimeEmitScent + static_cast<float>(m_ScentInterval.Get(m_Args)))
        return;
    const ScriptArgs own(GetObject());
    const auto radius = static_cast<float>(m_ScentRadius.Get(own));
    const auto level = static_cast<float>(m_ScentLevel.Get(own));
    const Vec3 position = GetObject().GetPosition();
    SpatialHashPerception::Find(runtime, position, radius, m_Perceptions);
    for (Perception* perception : m_Perceptions)
    {
        const std::string tag = GetTag(&perception->GetObject());
        if (perception->GetEvidence(tag))
            continue;
        const auto* smell = perception->GetSensor<vigil::SensorSmell>();
        if (smell != nullptr && smell->CanSmell(StimulusScent(tag, position, radius, level)))
            perception->InvestigateEvidence(*this);
    }
    // Stored even when nobody was in range, so the search waits a full interval either way. Using
    // the current time means that intervals missed are not made up.
    m_LastTimeEmitScent = now;
}

void Cortex::InvestigateEvidence(Evidence& evidence)
{
    // Without a perception there is no looker to resolve the tag for.
    if (m_Perception == nullptr)
        return;
    const std::string tag = evidence.GetTag(&m_Perception->GetObject());
    // IsTampered also requires the evidence to be active and enabled, so a disabled piece is
    // passed on as not tampered.
    InvestigateEvidence(evidence.GetObject(), tag, evidence.IsTampered());
}

} // namespace vigil
