/*
 * Drives a light meter in two stages: Luminance() supplies a target value, and OnLateUpdate()
 * eases the displayed value towards it and draws the result. Enabling the component snaps both to
 * the current light. The target may be refreshed less often than the display, which moves on every
 * update.
 */
#include "perception/ui/LuminanceUI.h"

#include "perception/senses/LuminanceManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

LuminanceUI::LuminanceUI() : m_Target(PlayerSource()), m_Interval(ConstantNumber(1.0)) {}

// Copies the settings and both sections but not the run state, so a copy starts with its own
// timer, smoothed value and report.
LuminanceUI::LuminanceUI(const LuminanceUI& other)
    : Component(other), m_Target(other.m_Target), m_MinIntensity(other.m_MinIntensity),
      m_MaxIntensity(other.m_MaxIntensity), m_SmoothTime(other.m_SmoothTime), m_Update(other.m_Update),
      m_Interval(other.m_Interval), m_Lit(other.m_Lit), m_Dim(other.m_Dim)
{
}

float LuminanceUI::Luminance() const
{
    SceneObject* target = m_Target.Get(m_Args);
    if (target == nullptr)
        return 0.0f;
    return GetRuntime().Service<LuminanceManager>().LuminanceAt(target).value;
}

void LuminanceUI::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void LuminanceUI::OnEnable()
{
    // Starts where the light is, rather than sweeping up from 0.
    m_LuminanceValue.Reset(Luminance());
}

void LuminanceUI::OnLateUpdate()
{
    const Time& time = GetRuntime().GetTime();
    const auto now = static_cast<float>(time.GetUnscaledTime());
    // The timer starts at -999, so with an interval of 1 the first check (now >= -998) passes at
    // once.
    if (ReReadDue(m_Update, now, m_LastTimeUpdate, [this] { return m_Interval.Get(m_Args); }))
        m_LuminanceValue.Target = Luminance();
    m_LuminanceValue.Update(m_SmoothTime, static_cast<float>(time.GetUnscaledDeltaTime()));
    const float ratio = MeterRatio(m_LuminanceValue.Current(), m_MinIntensity, m_MaxIntensity);
    m_Lit.Refresh(ratio, false);
    m_Dim.Refresh(1.0f - ratio, false);
    m_Report.Offer(GetRuntime(), GetObject(), "lit", ratio);
}

} // namespace vigil
