#pragma once
// The HUD meter of how strongly the player's own smell sensor smells scent: every scent, or only the
// tag m_Scent names. Smoothed on unscaled time, like the luminance meter. The perception is looked up
// when the meter is enabled.
#include "perception/core/UpdateMode.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "perception/ui/MeterParts.h"
#include "perception/ui/TProgressSection.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>

namespace vigil
{

class Perception;

class SmellUI final : public Component
{
public:
    static constexpr float DEFAULT_SMOOTH_TIME = 1.0f;

    enum class ScentType : std::int32_t
    {
        All = 0,
        Specific = 1,
    };

    ObjectSource m_Perception; // the object whose Perception is read; the player
    float m_MinIntensity = 0.0f;
    float m_MaxIntensity = 1.0f;
    float m_SmoothTime = DEFAULT_SMOOTH_TIME;
    UpdateInterval m_Update = UpdateInterval::EveryFrame;
    NumberSource m_Interval; // seconds of unscaled time between re-reads in Interval mode; 1
    ScentType m_Scents = ScentType::All;
    TextSource m_Scent; // the tag shown in Specific mode; "my-scent-tag"
    ProgressSmell m_Smell;

    SmellUI();
    SmellUI(const SmellUI& other);

    int ExecutionOrder() const override { return HUD_EXECUTION_ORDER; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_MinIntensity", m_MinIntensity);
        v("m_MaxIntensity", m_MaxIntensity);
        v("m_SmoothTime", m_SmoothTime);
        v("m_Update", m_Update);
        v("m_Interval", m_Interval);
        v("m_Scents", m_Scents);
        v("m_Scent", m_Scent);
        v("m_Smell", m_Smell);
    }

    // What the smell sensor smells now: 0 without a perception or an enabled smell sensor.
    float Intensity() const;
    Perception* GetPerceptionCache() const { return m_PerceptionCache.Get(); }
    float GetValue() const { return m_ScentValue.Current(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    ScriptArgs m_Args;
    Ref<Perception> m_PerceptionCache;
    float m_LastTimeUpdate = -999.0f;
    MeterValue m_ScentValue;
    MeterReport m_Report;
};

} // namespace vigil
