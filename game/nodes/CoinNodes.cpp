/*
 * Counts a label from the number it last showed to a variable's present total, one unit at a time.
 * Run awaits the optional scale pop, then takes the integer or the decimal loop; each pass writes
 * the label through UpdateText and awaits AfterStep for the trigger and the pause. When the loop
 * ends, the exact total goes to the label and into lastIntValue or lastDecimalValue, where the
 * next run starts.
 */
#include "game/nodes/CoinNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vigil::game
{

namespace
{
// A count of unit steps, at most the largest 32-bit number: a difference across the whole range of
// 32-bit totals does not wrap.
std::int64_t SaturatedCount(std::int64_t difference)
{
    // From -2147483648 to 2147483647 the difference is 4294967295, which is cut to 2147483647
    // steps; Run's closing UpdateText still shows the true total.
    const std::int64_t count = difference < 0 ? -difference : difference;
    return std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max());
}

const NumberFormat& NumbersOf(const SceneObject& object)
{
    // Static because the function returns a reference, which must outlive the call when the scene
    // has no runtime.
    static const NumberFormat INVARIANT;
    Runtime* runtime = object.GetScene().GetRuntime();
    return runtime != nullptr ? runtime->Service<NumberFormat>() : INVARIANT;
}
} // namespace

InstructionAddCoinWithDeltaTime::InstructionAddCoinWithDeltaTime()
    : m_IntVariable(IntegerSource::Make<GetIntegerConstant>(0)), m_DecimalVariable(ConstantNumber(0.0))
{
}

// The list is written by hand: a new setting must be added here too, or copies get its default.
// lastIntValue and lastDecimalValue are left out, so a copy's first run shows its total without
// counting.
InstructionAddCoinWithDeltaTime::InstructionAddCoinWithDeltaTime(const InstructionAddCoinWithDeltaTime& other)
    : Cloneable(other), m_VariableType(other.m_VariableType), m_IntVariable(other.m_IntVariable),
      m_DecimalVariable(other.m_DecimalVariable), m_TextObject(other.m_TextObject), m_Delay(other.m_Delay),
      m_PlayAnimation(other.m_PlayAnimation), m_Animator(other.m_Animator),
      m_AnimationTriggerName(other.m_AnimationTriggerName), m_EnableScaleAnimation(other.m_EnableScaleAnimation),
      m_ScaleTargetObject(other.m_ScaleTargetObject), m_ScaleFrom(other.m_ScaleFrom), m_ScaleTo(other.m_ScaleTo),
      m_ScaleDuration(other.m_ScaleDuration), m_ScaleEasing(other.m_ScaleEasing)
{
}

std::string InstructionAddCoinWithDeltaTime::TwoDecimalsText(const NumberFormat& numbers, float value)
{
    std::string text = numbers.Format(static_cast<double>(value), "F2");
    const std::string& point = numbers.GetCulture().decimalSeparator;
    const std::size_t at = point.empty() ? std::string::npos : text.rfind(point);
    // With no separator there are no decimals to trim, and stripping zeros would turn 100 into 1.
    if (at == std::string::npos)
        return text;
    std::size_t end = text.size();
    // Stops at the separator, so zeros of the whole part survive: 10.00 becomes "10." here and
    // "10" below, while 3.50 becomes 3.5.
    while (end > at + point.size() && text[end - 1] == '0')
        --end;
    if (end == at + point.size())
        end = at;
    text.erase(end);
    return text;
}

void InstructionAddCoinWithDeltaTime::ShowText(const std::string& text) const
{
    // A missing object or Text is passed over quietly, so the count, its triggers and its waits go
    // on without a label.
    SceneObject* object = m_TextObject.Get();
    if (object == nullptr)
        return;
    if (Text* label = object->GetComponent<Text>())
    {
        label->m_Text = text;
        if (Runtime* runtime = object->GetScene().GetRuntime())
            if (Trace* trace = Tracing(*runtime))
                trace->Record(object, TraceEvents::Text, {{TraceEvents::Text.text, text}});
    }
}

void InstructionAddCoinWithDeltaTime::UpdateText(std::int32_t value) const { ShowText(std::to_string(value)); }

void InstructionAddCoinWithDeltaTime::UpdateText(float value) const
{
    if (const SceneObject* object = m_TextObject.Get())
        ShowText(TwoDecimalsText(NumbersOf(*object), value));
}

// Parameters are taken by value so that they live in the coroutine across frames. With a duration
// of 1 and frames of 0.25 seconds, progress is 0, 0.25, 0.5 and 0.75, then the last lines set
// `to`. A duration of zero or less goes straight there.
Task InstructionAddCoinWithDeltaTime::AnimateScale(Ref<SceneObject> target, Vec3 from, Vec3 to, float duration,
                                                   EasingCurve easing)
{
    SceneObject* object = target.Get();
    if (object == nullptr)
        co_return;
    Runtime* runtime = object->GetScene().GetRuntime();
    float time = 0.0f;
    while (runtime != nullptr && time < duration)
    {
        // Resolved again each frame, because the object can go away during the wait.
        object = target.Get();
        if (object == nullptr)
            co_return;
        const float progress = std::clamp(time / duration, 0.0f, 1.0f);
        const float eased = Ease(easing, progress); // not clamped: a curve that overshoots scales past `to`
        object->SetLocalScale(from + (to - from) * eased);
        const auto delta = static_cast<float>(runtime->GetTime().GetDeltaTime());
        // A paused game (no scaled time) holds the pop where it is, as the count-up goes on.
        time += std::isfinite(delta) && delta > 0.0f ? delta : 0.0f;
        co_await NextFrame();
    }
    if (SceneObject* end = target.Get())
        end->SetLocalScale(to);
}

Task InstructionAddCoinWithDeltaTime::AfterStep()
{
    if (m_PlayAnimation && !m_AnimationTriggerName.empty())
        if (Animator* animator = m_Animator.Get())
            animator->SetTrigger(m_AnimationTriggerName);
    // Zero or less skips the wait, so the steps follow one another without a pause.
    if (m_Delay > 0.0f)
    {
        // Whole milliseconds of real time, at least 10.
        const double millis = std::trunc(static_cast<double>(std::max(m_Delay, 0.01f)) * 1000.0);
        co_await Seconds(millis / 1000.0, ClockMode::UnscaledTime);
    }
}

Task InstructionAddCoinWithDeltaTime::Run(ScriptArgs args)
{
    // Decided once, so a run that scaled up also scales back if the setting is switched off
    // meanwhile.
    const bool pop = m_EnableScaleAnimation && m_ScaleTargetObject;
    if (pop)
        co_await AnimateScale(m_ScaleTargetObject, m_ScaleFrom, m_ScaleTo, m_ScaleDuration, m_ScaleEasing);

    if (m_VariableType == VariableType::Integer)
    {
        const std::int32_t current = m_IntVariable.Get(args);
        // The first run has nothing remembered and starts at the total itself, which gives zero
        // steps.
        const std::int32_t start = lastIntValue.value_or(current);
        const std::int64_t direction = start < current ? 1 : -1;
        const std::int64_t count = SaturatedCount(static_cast<std::int64_t>(current) - start);
        std::int64_t display = start;
        // From 10 to 13 the label shows 11, 12, 13; from 13 to 10 it shows 12, 11, 10.
        for (std::int64_t i = 0; i < count; ++i)
        {
            display += direction;
            UpdateText(static_cast<std::int32_t>(display));
            co_await AfterStep();
        }
        UpdateText(current);
        lastIntValue = current;
    }
    else
    {
        const auto current = static_cast<float>(m_DecimalVariable.Get(args));
        const float start = lastDecimalValue.value_or(current);
        const float direction = current > start ? 1.0f : -1.0f;
        // From 1.5 to 4.2 the difference 2.7 rounds to 3 steps, showing 2.5, 3.5 and 4.5 before
        // the closing UpdateText sets 4.2. A difference of 0.4 gives no steps.
        const float difference = std::nearbyint(current - start); // halves to the even neighbour
        const float units = std::fabs(difference);
        // The bound comes before the cast, as converting a float too large for 64 bits is
        // undefined. The literal becomes 2147483648 as a float, and SaturatedCount takes off the
        // extra one. An infinite or NaN difference counts no steps.
        const std::int64_t count = std::isfinite(units) ? SaturatedCount(static_cast<std::int64_t>(std::min(units, 2147483647.0f))) : 0;
        float display = start;
        for (std::int64_t i = 0; i < count; ++i)
        {
            display += direction;
            UpdateText(display);
            co_await AfterStep();
        }
        UpdateText(current);
        lastDecimalValue = current;
    }

    if (pop)
        co_await AnimateScale(m_ScaleTargetObject, m_ScaleTo, m_ScaleFrom, m_ScaleDuration, m_ScaleEasing);
}

} // namespace vigil::game
