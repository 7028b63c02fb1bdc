/*
 * Keeps named triggers and parameters, and reports their use to the run's trace. A trigger joins a
 * list that holds each name at most once, and leaves it when reset or consumed. Parameters are
 * found by a search from the front, and a change is stored before it is traced.
 */
#include "platform/scripting/Animator.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>

namespace vigil
{

namespace
{
TraceValue AsTrace(const AnimatorValue& value)
{
    if (const float* f = std::get_if<float>(&value))
        return static_cast<double>(*f);
    if (const int* i = std::get_if<int>(&value))
        return static_cast<std::int64_t>(*i);
    return std::get<bool>(value);
}
} // namespace

void Animator::SetTrigger(std::string_view name)
{
    // Recorded even when already set: firing twice before a consume gives two trace records but
    // one list entry, which one consume clears.
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::AnimatorTrigger,
                      {{TraceEvents::AnimatorTrigger.trigger, std::string(name)}});
    if (!IsTriggerSet(name))
        m_SetTriggers.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name)
{
    std::erase(m_SetTriggers, name);
}

bool Animator::IsTriggerSet(std::string_view name) const
{
    return std::find(m_SetTriggers.begin(), m_SetTriggers.end(), name) != m_SetTriggers.end();
}

bool Animator::ConsumeTrigger(std::string_view name)
{
    return std::erase(m_SetTriggers, name) > 0;
}

const AnimatorParameters::Entry* Animator::Find(std::string_view name) const
{
    for (const AnimatorParameters::Entry& entry : m_Parameters.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void Animator::SetParameter(std::string_view name, AnimatorValue value)
{
    AnimatorParameters::Entry* entry = Find(name);
    // The variant compares type before value: int 1 over float 1.0 goes on and replaces the type,
    // while float 1.0 over float 1.0 returns here untraced.
    if (entry != nullptr && entry->value == value)
        return;
    if (entry != nullptr)
        entry->value = value;
    else
        m_Parameters.entries.push_back({std::string(name), value});
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::AnimatorParameter,
                      {{TraceEvents::AnimatorParameter.parameter, std::string(name)},
                       {TraceEvents::AnimatorParameter.value, AsTrace(value)}});
}

} // namespace vigil
