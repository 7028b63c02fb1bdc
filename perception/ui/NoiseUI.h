#pragma once
// The HUD meter of noise: the din around the player (m_Din, smoothed) against the loudest noise the
// player's own hearing picks up (m_Noise, as it is). m_Noise's audible part shows while that noise is
// at least as strong as the din and not zero. Nothing is drawn for a perception without an enabled
// hearing sensor. The perception is looked up when the meter is enabled.
#include "perception/core/UpdateMode.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "perception/ui/MeterParts.h"
#include "perception/ui/TProgressSection.h"
#include "platform/runtime/ClockMode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

class Perception;

class NoiseUI final : public Component
{
public:
    static constexpr float DIN_SMOOTH_TIME_DECAY = 0.25f; // smoothing time of the din

    ObjectSource m_Perception; // the object whose Perception is read; the player
    float m_MinIntensity = 0.0f;
    float m_MaxIntensity = 1.0f;
    ClockMode m_Time = ClockMode::GameTime; // of re-read timing and smoothing
    UpdateInterval m_Update = UpdateInterval::EveryFrame;
    NumberSource m_Interval; // seconds on m_Time between re-reads in Interval mode; 1
    ProgressAmbient m_Din;
    ProgressNoise m_Noise;

    NoiseUI();
    NoiseUI(const NoiseUI& other);

    int ExecutionOrder() const override { return HUD_EXECUTION_ORDER; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_MinIntensity", m_MinIntensity);
        v("m_MaxIntensity", m_MaxIntensity);
        v("m_Time", m_Time);
        v("m_Update", m_Update);
        v("m_Interval", m_Interval);
        v("m_Din", m_Din);
        v("m_Noise", m_Noise);
    }

    Perception* GetPerceptionCache() const { return m_PerceptionCache.Get(); }
    float GetDinValue() const { return m_DinValue.Current(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    ScriptArgs m_Args;
    Ref<Perception> m_PerceptionCache;
    float m_LastTimeUpdate = -999.0f;
    MeterValue m_DinValue;
    MeterReport m_DinReport;
    MeterReport m_NoiseReport;
};

} // namespace vigil
