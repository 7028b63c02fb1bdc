#include "game/nodes/EnergyNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/RememberedValues.h"

#include <algorithm>
#include <utility>

namespace vigil::game
{

namespace
{
template <typename V>
std::unordered_map<std::string, V>* MapOf(const ScriptArgs& args, const char* owner)
{
    Runtime* runtime = args.GetRuntime();
    return runtime != nullptr ? &runtime->Service<RememberedValues>().Map<V>(owner) : nullptr;
}

template <typename E>
bool Changed(E type, double previous, double current)
{
    return type == E::Increased ? current > previous : current < previous;
}
} // namespace

ConditionCompareVariableChange::ConditionCompareVariableChange()
    : m_FirstVariable(ConstantNumber(0.0)), m_SecondVariable(ConstantNumber(0.0))
{
}

bool ConditionCompareVariableChange::Check(const ScriptArgs& args) const
{
    const std::string key = m_FirstVariable.WatchKey(args) + "|" + m_SecondVariable.WatchKey(args);
    const double a = m_FirstVariable.Get(args);
    const double b = m_SecondVariable.Get(args);
    auto* values = MapOf<std::pair<double, double>>(args, OWNER);
    if (values == nullptr)
        return false;
    const auto it = values->find(key);
    const auto [lastA, lastB] = it != values->end() ? it->second : std::pair{a, b};
    (*values)[key] = {a, b};
    return Changed(m_ChangeType, lastA - lastB, a - b);
}

ConditionEnergyChanged::ConditionEnergyChanged() : m_EnergyVariable(ConstantNumber(0.0)) {}

bool ConditionEnergyChanged::Check(const ScriptArgs& args) const
{
    const std::string key = m_EnergyVariable.WatchKey(args);
    const double current = m_EnergyVariable.Get(args);
    auto* values = MapOf<double>(args, OWNER);
    if (values == nullptr)
        return false;
    const auto it = values->find(key);
    const double previous = it != values->end() ? it->second : current;
    (*values)[key] = current;
    return Changed(m_ChangeType, previous, current);
}

void ConditionEnergyChanged::Initialize(Runtime& runtime) { runtime.Service<RememberedValues>().Clear<double>(OWNER); }

ConditionVariableValueChanged::ConditionVariableValueChanged()
    : m_Variable(NumberSource::Make<GetDecimalGlobalName>())
{
}

bool ConditionVariableValueChanged::Check(const ScriptArgs& args) const
{
    const std::string key = m_Variable.WatchKey(args);
    const double current = m_Variable.Get(args);
    auto* values = MapOf<double>(args, OWNER);
    if (values == nullptr)
        return false;
    const auto it = values->find(key);
    const bool result = it != values->end() && Changed(m_ChangeType, it->second, current);
    (*values)[key] = current;
    return result;
}

InstructionEnergyChangeActions::InstructionEnergyChangeActions() : m_EnergyVariable(ConstantNumber(0.0)) {}

Task InstructionEnergyChangeActions::Run(ScriptArgs args)
{
    const std::string key = m_EnergyVariable.WatchKey(args);
    const double current = m_EnergyVariable.Get(args);
    auto* values = MapOf<double>(args, OWNER);
    if (values == nullptr)
        co_return;
    const auto it = values->find(key);
    const double previous = it != values->end() ? it->second : current;
    // Only the chosen direction is considered; a change the other way runs nothing.
    InstructionNode* nested = nullptr;
    if (m_ChangeType == ChangeType::Increased && previous < current)
        nested = m_OnIncreased.Get();
    else if (m_ChangeType == ChangeType::Decreased && previous > current)
        nested = m_OnDecreased.Get();
    if (nested != nullptr)
        co_await nested->Run(args);
    // Written after the nested instruction: one that ends with an error leaves the change to be seen again.
    (*MapOf<double>(args, OWNER))[key] = current;
}

InstructionEnergyDecreaseCooldown::InstructionEnergyDecreaseCooldown() : m_CooldownVariable(NumberTarget::Make<SetNumberNone>()) {}

Task InstructionEnergyDecreaseCooldown::Run(ScriptArgs args)
{
    // A destination that cannot be read counts as an idle cooldown.
    const double previous = m_CooldownVariable.Read(args).value_or(0.0);
    double value = previous + m_Amount;
    if (m_MaxAmount > 0.0)
        value = std::min(value, m_MaxAmount);
    m_CooldownVariable.Set(args, value);
    // The timer starts when the cooldown lands exactly on m_Amount (so a maximum equal to it restarts
    // it each call), and whenever the cooldown was idle: a maximum below m_Amount would otherwise
    // never start the timer, and nothing would drain the cooldown.
    const bool wasIdle = previous <= 0.0 && value > 0.0;
    if ((value == m_Amount || wasIdle) && m_StartTimerInstruction)
        co_await m_StartTimerInstruction->Run(args);
}

} // namespace vigil::game
