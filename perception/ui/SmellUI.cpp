/*
 * Samples the scent intensity of a cached perception, smooths it and shows it as one ratio.
 * OnEnable() must find the perception first, because Intensity() reads only the cache and gives 0
 * without it. The sampling can be slower than the smoothing, which runs on every update.
 */
#include "perception/ui/SmellUI.h"

#include "perception/core/Perception.h"
#include "perception/senses/SensorSmell.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

SmellUI::SmellUI() : m_Perception(PlayerSource()), m_Interval(ConstantNumber(1.0)), m_Scent(ConstantText("my-scent-tag")) {}

SmellUI::SmellUI(const SmellUI& other)
    : Component(other), m_Perception(other.m_Perception), m_MinIntensity(other.m_MinIntensity),
      m_MaxIntensity(other.m_MaxIntensity), m_SmoothTime(other.m_SmoothTime), m_Update(other.m_Update),
      m_Interval(other.m_Interval), m_Scents(other.m_Scents), m_Scent(other.m_Scent), m_Smell(other.m_Smell)
{
}

float SmellUI::Intensity() const
{
    const Perception* perception = m_PerceptionCache.Get();
    const SensorSmell* smell = perception != nullptr ? perception->GetSensor<SensorSmell>() : nullptr;
    if (smell == nullptr)
        return 0.0f;
    // The tag is evaluated only for a specific scent, and anew at each reading, so a changed
    // m_Scent shows from the next re-read.
    if (m_Scents == ScentType::All)
        return smell->GetIntensity();
    return smell->GetIntensity(m_Scent.Get(m_Args));
}

void SmellUI::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void SmellUI::OnEnable()
{
    SceneObject* object = m_Perception.Get(m_Args);
    Perception* perception = object != nullptr ? object->GetComponent<Perception>() : nullptr;
    m_PerceptionCache = perception;
    // Without a smell sensor the previous value is kept here; it then eases towards 0 once a
    // re-read gets 0 from Intensity().
    if (perception != nullptr && perception->GetSensor<SensorSmell>() != nullptr)
        m_ScentValue.Reset(0.0f);
}

void SmellUI::OnLateUpdate()
{
    const Time& time = GetRuntime().GetTime();
    const auto now = static_cast<float>(time.GetUnscaledTime());
    if (ReReadDue(m_Update, now, m_LastTimeUpdate, [this] { return m_Interval.Get(m_Args); }))
        m_ScentValue.Target = Intensity();
    // Runs between re-reads too, so a long interval still gives a gliding meter rather than steps.
    m_ScentValue.Update(m_SmoothTime, static_cast<float>(time.GetUnscaledDeltaTime()));
    const float ratio = MeterRatio(m_ScentValue.Current(), m_MinIntensity, m_MaxIntensity);
    m_Smell.Refresh(ratio, false);
    m_Report.Offer(GetRuntime(), GetObject(), "smell", ratio);
}

} // namespace vigil
