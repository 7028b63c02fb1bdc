#include "game/GameTypes.h"

#include "game/nodes/EnergyNodes.h"
#include "game/nodes/NumberNodes.h"
#include "game/nodes/SwitchNodes.h"

namespace vigil::game
{

namespace
{
template <typename E>
void ChangeTypes(TypeRegistry& registry)
{
    registry.Enum<E>({{"Increased", E::Increased}, {"Decreased", E::Decreased}});
}

void RegisterEnergyNodes(TypeRegistry& registry)
{
    ChangeTypes<ValueChangeType>(registry);
    ChangeTypes<ConditionCompareVariableChange::ChangeType>(registry);
    ChangeTypes<ConditionEnergyChanged::ChangeType>(registry);
    ChangeTypes<InstructionEnergyChangeActions::ChangeType>(registry);
    registry.Kind<ConditionNode, ConditionCompareVariableChange>("ConditionCompareVariableChange");
    registry.Kind<ConditionNode, ConditionEnergyChanged>("ConditionEnergyChanged");
    registry.Kind<ConditionNode, ConditionVariableValueChanged>("ConditionVariableValueChanged");
    registry.Kind<InstructionNode, InstructionEnergyChangeActions>("InstructionEnergyChangeActions");
    registry.Kind<InstructionNode, InstructionEnergyDecreaseCooldown>("InstructionEnergyDecreaseCooldown");
}

void RegisterNumberNodes(TypeRegistry& registry)
{
    registry.Kind<InstructionNode, RandomNumberGen>("RandomNumberGen");
    registry.Kind<InstructionNode, InstructionNumberToText>("InstructionNumberToText");
    registry.Kind<InstructionNode, InstructionRoundNumberToInt>("InstructionRoundNumberToInt");
}

void RegisterSwitchNodes(TypeRegistry& registry)
{
    registry.Struct<InstructionNumberSwitchFloat::NumberCase>();
    registry.Vector<InstructionNumberSwitchFloat::NumberCase>();
    registry.Kind<InstructionNode, InstructionNumberSwitchFloat>("InstructionNumberSwitchFloat");
    using ListMode = InstructionCheckGlobalStringInList::ListMode;
    registry.Enum<ListMode>({{"InternalList", ListMode::InternalList}, {"GlobalList", ListMode::GlobalList}});
    registry.Kind<InstructionNode, InstructionCheckGlobalStringInList>("InstructionCheckGlobalStringInList");
}
} // namespace

void RegisterGameTypes(TypeRegistry& registry)
{
    RegisterEnergyNodes(registry);
    RegisterNumberNodes(registry);
    RegisterSwitchNodes(registry);
}

} // namespace vigil::game
