/*
 * Fills a TypeRegistry with the game's node types and the enums and structs registered with them,
 * tying each C++ type to the text name a level file uses for it. RegisterGameTypes is the way in:
 * it passes one registry by reference through the helpers for each group of nodes, then through
 * the ads, services and input registrations. The helpers keep no state of their own, so whatever
 * they add lives in the registry they were given. Node names are typed by hand as string literals,
 * so renaming a class in C++ leaves the name in level files as it was until the literal changes
 * too.
 */
#include "game/GameTypes.h"

#include "game/ads/AdsTypes.h"
#include "game/input/InputTypes.h"
#include "game/services/ServiceTypes.h"
#include "game/nodes/CoinNodes.h"
#include "game/nodes/EnergyNodes.h"
#include "game/nodes/FlowNodes.h"
#include "game/nodes/ImageFillNodes.h"
#include "game/nodes/ListNodes.h"
#include "game/nodes/MovementNodes.h"
#include "game/nodes/ObjectNodes.h"
#include "game/nodes/NumberNodes.h"
#include "game/nodes/SavedVariableNodes.h"
#include "game/nodes/SwitchNodes.h"
#include "game/nodes/TimerNodes.h"
#include "game/nodes/WorldNodes.h"

namespace vigil::game
{

namespace
{
// Names the two values of an enum E for the registry. Being a template, it fits whichever enum has
// enumerators called Increased and Decreased; an enum lacking either one fails to compile here
// instead of failing when a level loads.
template <typename E>
void ChangeTypes(TypeRegistry& registry)
{
    // The list is plain data that the compiler doesn't compare with the enum, so an enumerator
    // added to E later has no name here until a pair is added for it.
    registry.Enum<E>({{"Increased", E::Increased}, {"Decreased", E::Decreased}});
}

void RegisterEnergyNodes(TypeRegistry& registry)
{
    // ChangeTypes runs once per enum because the registration is made for a C++ type: three of
    // these are called ChangeType, but each is looked up in a different class.
    ChangeTypes<ValueChangeType>(registry);
    ChangeTypes<ConditionCompareVariableChange::ChangeType>(registry);
    ChangeTypes<ConditionEnergyChanged::ChangeType>(registry);
    ChangeTypes<InstructionEnergyChangeActions::ChangeType>(registry);
    registry.Kind<ConditionNode, ConditionCompareVariableChange>("ConditionCompareVariableChange");
    registry.Kind<ConditionNode, ConditionEnergyChanged>("ConditionEnergyChanged");
    registry.Kind<ConditionNode, ConditionVariableValueChanged>("ConditionVariableValueChanged");
    registry.Kind<InstructionNode, InstructionEnergyChangeActions>("InstructionEnergyChangeActions");
    registry.Kind<InstructionNode, InstructionEnergyDecreaseCooldown>("InstructionEnergyDecreaseCooldown");
    // The ampersand hands over the function itself; this line doesn't call Initialize. Unlike the
    // lines above, it gives the registry something to run and no type name.
    registry.AtGameStart(&ConditionEnergyChanged::Initialize);
}

void RegisterTimerNodes(TypeRegistry& registry)
{
    using Wait = InstructionWaitVariableTimer;
    // The alias Wait shortens the C++ side only. The strings hold the bare enumerator, so the text
    // "SetVariable" stands for Wait::OnCompleteAction::SetVariable, with no class or enum name in
    // front.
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
    // The element is registered twice, once as a struct and once through Vector, because a single
    // element and a list of them are different C++ types.
    registry.Struct<JsonList::JSONListElement>();
    registry.Vector<JsonList::JSONListElement>();
    registry.Struct<JsonList::JSONList>();
    registry.Kind<InstructionNode, InstructionSaveVarToJSON>("InstructionSaveVarToJSON");
    registry.Kind<InstructionNode, InstructionLoadVarFromJSON>("InstructionLoadVarFromJSON");
    registry.Kind<InstructionNode, InstructionLoadPrefs>("InstructionLoadPrefs");
    // The literal spells out the full class name although the code uses the alias JsonList;
    // changing the alias therefore has no effect on level files.
    registry.Kind<InstructionNode, JsonList>("InstructionJSONCreateJSONList");
}

void RegisterNumberNodes(TypeRegistry& registry)
{
    using Coin = InstructionAddCoinWithDeltaTime;
    // Coin is a local alias, and VariableType belongs to that one class, so these two names say
    // nothing about enums of other nodes.
    registry.Enum<Coin::VariableType>({{"Integer", Coin::VariableType::Integer}, {"Decimal", Coin::VariableType::Decimal}});
    registry.Kind<InstructionNode, Coin>("InstructionAddCoinWithDeltaTime");
    registry.Kind<InstructionNode, RandomNumberGen>("RandomNumberGen");
    registry.Kind<InstructionNode, InstructionNumberToText>("InstructionNumberToText");
    registry.Kind<InstructionNode, InstructionRoundNumberToInt>("InstructionRoundNumberToInt");
}

void RegisterSwitchNodes(TypeRegistry& registry)
{
    // NumberCase, like TextAction further down, is a plain struct nested in its node. It goes
    // through Struct and Vector, while the node itself goes through Kind with its base class.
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
void RegisterObjectNodes(TypeRegistry& registry)
{
    using Count = InstructionNumberChildObjectToActive;
    registry.Enum<Count::ChildCountMode>({{"ParentChildren", Count::ChildCountMode::ParentChildren},
                                          {"LocalList", Count::ChildCountMode::LocalList},
                                          {"GlobalList", Count::ChildCountMode::GlobalList}});
    using Collect = InstructionCollectChildren;
    // "Add" and "AddOnlyIfUnique" are separate values whose texts share a beginning, so each needs
    // its own full entry.
    registry.Enum<Collect::CollectionMode>({{"Replace", Collect::CollectionMode::Replace},
                                            {"Add", Collect::CollectionMode::Add},
                                            {"AddOnlyIfUnique", Collect::CollectionMode::AddOnlyIfUnique}});
    registry.Enum<MoveChildrenByNameList::ListType>(
        {{"Global", MoveChildrenByNameList::ListType::Global}, {"Local", MoveChildrenByNameList::ListType::Local}});
    registry.Kind<InstructionNode, InstructionFindSceneObject>("InstructionFindSceneObject");
    registry.Kind<InstructionNode, InstructionStoreSceneObjectPosition>("InstructionStoreSceneObjectPosition");
    registry.Kind<InstructionNode, InstructionStoreSceneObjectRotation>("InstructionStoreSceneObjectRotation");
    registry.Kind<InstructionNode, Count>("InstructionNumberChildObjectToActive");
    registry.Kind<InstructionNode, Collect>("InstructionCollectChildren");
    registry.Kind<InstructionNode, ActivateAndStoreChildren>("ActivateAndStoreChildren");
    registry.Kind<InstructionNode, ActivateChildByGlobalName>("ActivateChildByGlobalName");
    registry.Kind<InstructionNode, MoveChildrenByNameList>("MoveChildrenByNameList");
    registry.Kind<InstructionNode, ToggleListSceneObjects>("ToggleListSceneObjects");
}

void RegisterListNodes(TypeRegistry& registry)
{
    using Selector = InstructionListItemSelector;
    using Method = Selector::SelectionMethod;
    // All six ways of selecting are listed in one call, since the pairs belong to a single enum; a
    // new way needs its enumerator in the class and its pair here.
    registry.Enum<Method>({{"FirstItem", Method::FirstItem}, {"LastItem", Method::LastItem}, {"ByIndex", Method::ByIndex},
                           {"RandomItem", Method::RandomItem}, {"Closest", Method::Closest}, {"Farthest", Method::Farthest}});
    using Transfer = CompareAndTransferListObjects;
    registry.Enum<Transfer::CompareType>({{"String", Transfer::CompareType::String}, {"SceneObject", Transfer::CompareType::SceneObject}});
    registry.Enum<Transfer::PropertyOption>({{"Name", Transfer::PropertyOption::Name}, {"Tag", Transfer::PropertyOption::Tag},
                                             {"Custom", Transfer::PropertyOption::Custom}});
    registry.Kind<ConditionNode, ConditionListVariableContainsSceneObject>("ConditionListVariableContainsSceneObject");
    registry.Kind<ConditionNode, ConditionListVariableContainsString>("ConditionListVariableContainsString");
    registry.Kind<InstructionNode, Selector>("InstructionListItemSelector");
    registry.Kind<InstructionNode, InstructionVariablesCollectObjectsTag>("InstructionVariablesCollectObjectsTag");
    registry.Kind<InstructionNode, Transfer>("CompareAndTransferListObjects");
}

void RegisterMovementNodes(TypeRegistry& registry)
{
    // NavigationOptions is registered as a single struct, with no Vector beside it; a list of them
    // would need that extra line.
    registry.Struct<Patrol::NavigationOptions>();
    registry.Kind<InstructionNode, InstructionMoveToRandomMarker>("InstructionMoveToRandomMarker");
    registry.Kind<InstructionNode, Patrol>("Patrol");
    registry.Kind<InstructionNode, InstructionWander>("InstructionWander");
    // The V2 node has its own name next to InstructionWander, so a level naming either one refers
    // to that exact class and neither replaces the other.
    registry.Kind<InstructionNode, InstructionWander_V2>("InstructionWander_V2");
}

void RegisterFlowAndWorldNodes(TypeRegistry& registry)
{
    // This group mixes instructions, conditions and an event, so check the first template argument
    // when copying a line: it is the base class the node is registered under.
    registry.Kind<InstructionNode, InstructionLoopInstruction>("InstructionLoopInstruction");
    registry.Kind<InstructionNode, InstructionLogicSafelyRestartInstructions>("InstructionLogicSafelyRestartInstructions");
    registry.Kind<InstructionNode, InstructionWaitForAudio>("InstructionWaitForAudio");
    registry.Kind<InstructionNode, SkyboxChange>("SkyboxChange");
    registry.Kind<ConditionNode, ConditionQuestsGroupAnyActive>("ConditionQuestsGroupAnyActive");
    registry.Kind<EventNode, EventOnAnyTaskComplete>("EventOnAnyTaskComplete");
    registry.Kind<ConditionNode, ConditionApplicationIsInFocus>("ConditionApplicationIsInFocus");
}
} // namespace

// The helpers above have internal linkage and can't be called from other source files, so a new
// helper must also be called here or its types never reach the registry. A new node in an existing
// group needs just its line in that helper. Fuzz targets that load levels call this after the
// platform and perception registrations, on the same registry.
void RegisterGameTypes(TypeRegistry& registry)
{
    RegisterEnergyNodes(registry);
    RegisterNumberNodes(registry);
    RegisterSwitchNodes(registry);
    RegisterTimerNodes(registry);
    RegisterSavedVariableNodes(registry);
    // This node is registered directly, as the single one of its group, without a helper around
    // it.
    registry.Kind<InstructionNode, InstructionUIImageFillOverTime>("InstructionUIImageFillOverTime");
    RegisterObjectNodes(registry);
    RegisterListNodes(registry);
    RegisterFlowAndWorldNodes(registry);
    RegisterMovementNodes(registry);
    // These last three calls go to functions defined outside this source file, so types for ads,
    // services and input are added there and not in the helpers above.
    RegisterAdsTypes(registry);
    RegisterServiceTypes(registry);
    RegisterInputTypes(registry);
}

} // namespace vigil::game
