#pragma once
// The HUD meter of how lit the target (the player) is: after every frame's updates it re-reads the
// light at the target (every frame, or once per m_Interval seconds), smooths it on unscaled time
// (so it moves on while the game is paused) and shows the lit ratio in m_Lit and its complement in
// m_Dim.
#include "perception/core/UpdateMode.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "perception/ui/MeterParts.h"
#include "perception/ui/TProgressSection.h"
#include "platform/scene/Component.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

class LuminanceUI final : public Component
{
public:
    static constexpr float DEFAULT_SMOOTH_TIME = 1.0f;

    ObjectSource m_Target; // the player
    float m_MinIntensity = 0.0f; // shown as empty
    float m_MaxIntensity = 1.0f; // shown as full
    float m_SmoothTime = DEFAULT_SMOOTH_TIME;
    UpdateInterval m_Update = UpdateInterval::EveryFrame;
    NumberSource m_Interval; // seconds of unscaled time between re-reads in Interval mode; 1
    ProgressLuminance m_Lit;
    ProgressLuminance m_Dim;

    LuminanceUI();
    LuminanceUI(const LuminanceUI& other);

    int ExecutionOrder() const override { return HUD_EXECUTION_ORDER; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Target", m_Target);
        v("m_MinIntensity", m_MinIntensity);
        v("m_MaxIntensity", m_MaxIntensity);
        v("m_SmoothTime", m_SmoothTime);
        v("m_Update", m_Update);
        v("m_Interval", m_Interval);
        v("m_Lit", m_Lit);
        v("m_Dim", m_Dim);
    }

    // The light at the target now; 0 without a target.
    float Luminance() const;
    // The displayed value.
    float GetValue() const { return m_LuminanceValue.Current(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    ScriptArgs m_Args;
    float m_LastTimeUpdate = -999.0f;
    MeterValue m_LuminanceValue;
    MeterReport m_Report;
};

} // namespace vigil
