/*
 * Compares two readings of one perception on a common scale: the surrounding din, which is
 * smoothed, and the loudest noise its hearing sensor holds, which is not. OnEnable() caches the
 * perception that OnLateUpdate() then reads, so a change of m_Perception takes effect at the next
 * enable.
 */
#include "perception/ui/NoiseUI.h"

#include "perception/core/Perception.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/SensorHear.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

NoiseUI::NoiseUI() : m_Perception(PlayerSource()), m_Interval(ConstantNumber(1.0)) {}

NoiseUI::NoiseUI(const NoiseUI& other)
    : Component(other), m_Perception(other.m_Perception), m_MinIntensity(other.m_MinIntensity),
      m_MaxIntensity(other.m_MaxIntensity), m_Time(other.m_Time), m_Update(other.m_Update),
      m_Interval(other.m_Interval), m_Din(other.m_Din), m_Noise(other.m_Noise)
{
}

void NoiseUI::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void NoiseUI::OnEnable()
{
    SceneObject* object = m_Perception.Get(m_Args);
    m_PerceptionCache = object != nullptr ? object->GetComponent<Perception>() : nullptr;
    // The displayed din climbs from 0 after each enable.
    m_DinValue.Reset(0.0f);
}

void NoiseUI::OnLateUpdate()
{
    Runtime& runtime = GetRuntime();
    const Time& time = runtime.GetTime();
    Perception* perception = m_PerceptionCache.Get();
    const auto now = static_cast<float>(time.Now(m_Time));
    // Runs before the sensor check, so the din target keeps following its source even while
    // nothing is drawn.
    if (ReReadDue(m_Update, now, m_LastTimeUpdate, [this] { return m_Interval.Get(m_Args); }))
        m_DinValue.Target = perception != nullptr ? runtime.Service<HearManager>().DinFor(perception) : 0.0f;
    const SensorHear* hearing = perception != nullptr ? perception->GetSensor<SensorHear>() : nullptr;
    // Both sections keep their last look, and the smoothed din stands still until a sensor is
    // there again.
    if (hearing == nullptr)
        return;
    m_DinValue.Update(DIN_SMOOTH_TIME_DECAY, static_cast<float>(time.Delta(m_Time)));
    const float din = MeterRatio(m_DinValue.Current(), m_MinIntensity, m_MaxIntensity);
    const float noise = MeterRatio(hearing->HighestIntensity(), m_MinIntensity, m_MaxIntensity);
    m_Din.Refresh(din, false);
    // A tie counts as above the din. With both at 0 this passes true, and ProgressNoise's own test
    // for a ratio above zero keeps the audible part hidden.
    m_Noise.Refresh(noise, noise >= din);
    m_DinReport.Offer(runtime, GetObject(), "din", din);
    m_NoiseReport.Offer(runtime, GetObject(), "noise", noise);
}

} // namespace vigil
