#pragma once
// The coin label: counts the number shown in a UI text one unit at a time up (or down) to a coin
// variable's current total, with an optional pop of a scale and an animation trigger on each unit.
// The counter does not change the variable; it animates from what it showed last time.
#include "platform/app/NumberFormat.h"
#include "platform/math/EasingCurve.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Animator.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vigil::game
{

class InstructionAddCoinWithDeltaTime : public Cloneable<InstructionAddCoinWithDeltaTime, InstructionNode>
{
public:
    enum class VariableType : std::int32_t
    {
        Integer = 0,
        Decimal = 1,
    };

    VariableType m_VariableType = VariableType::Integer;
    IntegerSource m_IntVariable;
    NumberSource m_DecimalVariable;
    Ref<SceneObject> m_TextObject; // carries the Text that shows the number
    float m_Delay = 0.1f;          // real seconds after each unit
    bool m_PlayAnimation = false;
    Ref<Animator> m_Animator;
    std::string m_AnimationTriggerName = "Coin";
    bool m_EnableScaleAnimation = false;
    Ref<SceneObject> m_ScaleTargetObject;
    Vec3 m_ScaleFrom{1.0f, 1.0f, 1.0f};
    Vec3 m_ScaleTo{1.2f, 1.2f, 1.2f};
    float m_ScaleDuration = 0.3f; // scaled seconds of each scale animation
    EasingCurve m_ScaleEasing = EasingCurve::SineInOut;

    // What the label showed at the end of the previous run, per mode; not saved with the graph.
    std::optional<std::int32_t> lastIntValue;
    std::optional<float> lastDecimalValue;

    InstructionAddCoinWithDeltaTime();
    // A copy takes the settings, not what the original showed.
    InstructionAddCoinWithDeltaTime(const InstructionAddCoinWithDeltaTime& other);
    InstructionAddCoinWithDeltaTime& operator=(const InstructionAddCoinWithDeltaTime&) = delete;

    VIGIL_NODE_INFO("Add Coin Animated", "Variables/Add Coin Animated",
                    "Belirtilen variable'a yavaşça coin ekler ve text objesini günceller.")
    void Describe(FieldVisitor& v) override
    {
        v("m_VariableType", m_VariableType);
        v("m_IntVariable", m_IntVariable);
        v("m_DecimalVariable", m_DecimalVariable);
        v("m_TextObject", m_TextObject);
        v("m_Delay", m_Delay);
        v("m_PlayAnimation", m_PlayAnimation);
        v("m_Animator", m_Animator);
        v("m_AnimationTriggerName", m_AnimationTriggerName);
        v("m_EnableScaleAnimation", m_EnableScaleAnimation);
        v("m_ScaleTargetObject", m_ScaleTargetObject);
        v("m_ScaleFrom", m_ScaleFrom);
        v("m_ScaleTo", m_ScaleTo);
        v("m_ScaleDuration", m_ScaleDuration);
        v("m_ScaleEasing", m_ScaleEasing);
    }
    Task Run(ScriptArgs args) override;

    // Animates `target`'s local scale on scaled time; ends exactly at `to`.
    static Task AnimateScale(Ref<SceneObject> target, Vec3 from, Vec3 to, float duration, EasingCurve easing);
    void UpdateText(std::int32_t value) const;
    void UpdateText(float value) const;

    // A float as "0.##" writes it: at most two decimals, trailing zeros dropped.
    static std::string TwoDecimalsText(const NumberFormat& numbers, float value);

private:
    void ShowText(const std::string& text) const;
    // The trigger and the wait that follow each unit.
    Task AfterStep();
};

} // namespace vigil::game
