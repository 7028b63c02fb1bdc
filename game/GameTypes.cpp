#include "game/GameTypes.h"

#include "game/nodes/CoinNodes.h"
#include "game/nodes/EnergyNodes.h"
#include "game/nodes/ImageFillNodes.h"
#include "game/nodes/NumberNodes.h"
#include "game/nodes/SavedVariableNodes.h"
#include "game/nodes/SwitchNodes.h"
#include "game/nodes/TimerNodes.h"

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

void RegisterTimerNodes(TypeRegistry& registry)
{
    using Wait = InstructionWaitVariableTimer;
    registry.Enum<Wait::OnCompleteAction>({{"None", Wait::OnCompleteAction::None},
                                           {"SetVariable", Wait::OnCompleteAction::SetVariable},
                                           {"IncrementVariable", Wait::OnCompleteAction::IncrementVariable},
                                           {"RunInstruction", Wait::OnCompleteAction::RunInstruction}});
    registry.Enum<Wait::TickUpdateMode>({{"Increase", Wait::TickUpdateMode::Increase},
                                         {"Decrease", Wait::TickUpdateMode::Decrease},
                                         {"SetRemaining", Wait::TickUpdateMode::SetRemaining}});
    registry.Kind<InstructionNode, InstructionVariableTimerSimple>("InstructionVariableTimerSimple");
    registry.Kind<InstructionNode, InstructionWaitVariableTimer>("InstructionWaitVariableTimer");
    registry.Kind<EventNode, EventSetupTimer>("EventSetupTimer");
    registry.Kind<InstructionNode, InstructionTimeConvert>("InstructionTimeConvert");
}

void RegisterSavedVariableNodes(TypeRegistry& registry)
{
    using JsonList = InstructionJSONCreateJSONList;
    registry.Struct<JsonList::JSONListElement>();
    registry.Vector<JsonList::JSONListElement>();
    registry.Struct<JsonList::JSONList>();
    registry.Kind<InstructionNode, InstructionSaveVarToJSON>("InstructionSaveVarToJSON");
    registry.Kind<InstructionNode, InstructionLoadVarFromJSON>("InstructionLoadVarFromJSON");
    registry.Kind<InstructionNode, InstructionLoadPrefs>("InstructionLoadPrefs");
    registry.Kind<InstructionNode, JsonList>("InstructionJSONCreateJSONList");
}

void RegisterNumberNodes(TypeRegistry& registry)
{
    using Coin = InstructionAddCoinWithDeltaTime;
    registry.Enum<Coin::VariableType>({{"Integer", Coin::VariableType::Integer}, {"Decimal", Coin::VariableType::Decimal}});
    registry.Kind<InstructionNode, Coin>("InstructionAddCoinWithDeltaTime");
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
    registry.Struct<InstructionTextMatchAction::TextAction>();
    registry.Vector<InstructionTextMatchAction::TextAction>();
    registry.Kind<InstructionNode, InstructionTextMatchAction>("InstructionTextMatchAction");
}
} // namespace

void RegisterGameTypes(TypeRegistry& registry)
{
    RegisterEnergyNodes(registry);
    RegisterNumberNodes(registry);
    RegisterSwitchNodes(registry);
    RegisterTimerNodes(registry);
    RegisterSavedVariableNodes(registry);
    registry.Kind<InstructionNode, InstructionUIImageFillOverTime>("InstructionUIImageFillOverTime");
}

} // namespace vigil::game
