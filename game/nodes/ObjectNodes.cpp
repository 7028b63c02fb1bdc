/*
 * Runs the scene-object instructions: a run reads its sources with the script arguments, gathers
 * objects from a parent's children or from a list variable, then stores a result or changes the
 * objects' active state or parent. An unresolved object ends the work in one of three ways,
 * depending on the instruction: quietly, with an error in the log, or by failing the instruction.
 * The two random picks share Shuffled and draw from the runtime's generator, so they need a
 * runtime. Just one Run waits between steps, ActivateAndStoreChildren, and it therefore carries
 * its objects across the waits as Ref instead of raw pointers.
 */
#include "game/nodes/ObjectNodes.h"

#include "platform/app/Log.h"
#include "platform/app/TextCase.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vigil::game
{

namespace
{
void LogError(const ScriptArgs& args, const std::string& line)
{
    // Without a runtime there is no log, so the line is dropped; callers may use this even when
    // the runtime is what they lack.
    if (Runtime* runtime = args.GetRuntime())
        runtime->GetLog().Error(line);
}

// The children in an order drawn by keys from the run's seeded generator, so a level shows the same
// order on every run of one seed.
template <typename Key>
std::vector<SceneObject*> Shuffled(std::vector<SceneObject*> objects, Key&& key)
{
    // One key is drawn per object, in the incoming order and before the sort, so the number of
    // draws depends on the object count alone. Keys 7, 2, 5 for A, B, C give B, C, A.
    std::vector<std::pair<decltype(key()), SceneObject*>> keyed;
    keyed.reserve(objects.size());
    for (SceneObject* o : objects)
        keyed.emplace_back(key(), o);
    // Compares keys alone: equal keys keep their incoming order, and the pointers, whose addresses
    // differ between runs, never decide it.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        objects[i] = keyed[i].second;
    return objects;
}
} // namespace

InstructionFindSceneObject::InstructionFindSceneObject()
    : sceneObjectName(ConstantText("")), parent(ObjectSource::Make<GetSceneObjectNone>()),
      output(ObjectTarget::Make<SetSceneObjectNone>())
{
}

Task InstructionFindSceneObject::Run(ScriptArgs args)
{
    const std::string name = sceneObjectName.Get(args);
    SceneObject* found = nullptr;
    if (searchFromParent)
    {
        SceneObject* from = parent.Get(args);
        if (from == nullptr)
            FailInstruction("there is no parent object to search \"" + name + "\" in");
        found = from->FindChild(name);
    }
    else if (Runtime* runtime = args.GetRuntime())
    {
        found = runtime->GetScene().FindByPath(name);
    }
    // Reached with null as well, so an output is handed null when no runtime exists, instead of
    // keeping an earlier result.
    output.Set(args, found);
    // Nothing is awaited here; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

InstructionStoreSceneObjectPosition::InstructionStoreSceneObjectPosition()
    : m_SceneObject(SelfSource()), m_Target(PositionTarget::Make<SetPositionNone>())
{
}

Task InstructionStoreSceneObjectPosition::Run(ScriptArgs args)
{
    // With no object the target is not written and keeps its previous value.
    if (const SceneObject* object = m_SceneObject.Get(args))
        m_Target.Set(args, object->GetPosition());
    co_return;
}

InstructionStoreSceneObjectRotation::InstructionStoreSceneObjectRotation()
    : m_SceneObject(SelfSource()), m_Target(PositionTarget::Make<SetPositionNone>())
{
}

Task InstructionStoreSceneObjectRotation::Run(ScriptArgs args)
{
    if (const SceneObject* object = m_SceneObject.Get(args))
        m_Target.Set(args, object->GetEulerAngles());
    co_return;
}

InstructionNumberChildObjectToActive::InstructionNumberChildObjectToActive()
    : m_ParentObject(ObjectReference(nullptr)), m_LocalList(ListVariableRef::Local(SelfSource())),
      m_SetVariable(NumberTarget::Make<SetNumberNone>())
{
}

std::int32_t InstructionNumberChildObjectToActive::CountOf(double value)
{
    // Both 32-bit limits are exact as doubles, so a value clamped to them always fits the cast.
    constexpr double LOW = std::numeric_limits<std::int32_t>::min();
    constexpr double HIGH = std::numeric_limits<std::int32_t>::max();
    // Not a number and either infinity read as no count at all: nothing is active.
    if (!std::isfinite(value))
        return std::numeric_limits<std::int32_t>::min();
    // The finite check has to come first, since clamp lets NaN through and casting NaN to an
    // integer is undefined. 2.9 gives 2, -0.5 gives 0, 3e9 gives 2147483647.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), LOW, HIGH));
}

Task InstructionNumberChildObjectToActive::Run(ScriptArgs args)
{
    // A variable that yields no number counts as 0, which turns off every object gathered below.
    const std::int32_t n = CountOf(m_SetVariable.Read(args).value_or(0.0));
    std::vector<SceneObject*> elements;
    switch (m_Mode)
    {
    case ChildCountMode::ParentChildren:
        if (SceneObject* parent = m_ParentObject.Get(args))
            elements = parent->GetChildren();
        break;
    case ChildCountMode::LocalList:
    case ChildCountMode::GlobalList:
        for (const VariableValue& item : (m_Mode == ChildCountMode::LocalList ? m_LocalList : m_GlobalList).Items(args))
        {
            elements.push_back(VariableAsObject(item)); // a non-object keeps its place
        }
        break;
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        SceneObject* element = elements[i];
        if (element == nullptr)
            continue;
        // Position decides, and a null still uses up its index: with n = 2 and A, null, B, A is on
        // and B is off. The 64-bit signed comparison lets a negative n switch everything off; as
        // unsigned it would become huge and switch everything on.
        const bool wanted = static_cast<std::int64_t>(i) < n;
        // Objects already in the wanted state are left alone, so repeating a run with the same
        // count makes no SetActive calls.
        if (element->IsActiveSelf() != wanted)
            element->SetActive(wanted);
    }
    co_return;
}

InstructionCollectChildren::InstructionCollectChildren() : m_Object(SelfSource()) {}

void InstructionCollectChildren::Add(std::vector<VariableValue>& list, SceneObject& object) const
{
    const VariableValue value = Ref<SceneObject>(&object);
    // Scans the list being built, so a match may be an item stored earlier or one added in this
    // run. Duplicates already stored stay.
    if (m_CollectionMode == CollectionMode::AddOnlyIfUnique)
        for (const VariableValue& existing : list)
            if (VariableEquals(existing, value))
                return;
    list.push_back(value);
}

void InstructionCollectChildren::FindAndAddChildren(std::vector<VariableValue>& list, SceneObject& parent) const
{
    // Depth first: children A (holding A1) and B are added as A, A1, B. The recursion goes as deep
    // as the hierarchy.
    for (SceneObject* child : parent.GetChildren())
    {
        Add(list, *child);
        if (m_IncludeSubchildren)
            FindAndAddChildren(list, *child); // parents before their children
    }
}

Task InstructionCollectChildren::Run(ScriptArgs args)
{
    std::vector<VariableValue> list;
    // The adding modes start from a copy of the stored items; Replace starts empty.
    if (m_CollectionMode != CollectionMode::Replace)
        list = m_StoreIn.Items(args);
    if (SceneObject* object = m_Object.Get(args))
    {
        if (m_IncludeGivenObject)
            Add(list, *object);
        FindAndAddChildren(list, *object);
    }
    // Written even when no object was found: Replace then leaves an empty list, while the adding
    // modes put back the items they read.
    m_StoreIn.Replace(args, std::move(list));
    co_return;
}

ActivateAndStoreChildren::ActivateAndStoreChildren() : m_ParentObject(SelfSource()) {}

Task ActivateAndStoreChildren::Run(ScriptArgs args)
{
    SceneObject* parent = m_ParentObject.Get(args);
    Runtime* runtime = args.GetRuntime();
    if (parent == nullptr || runtime == nullptr)
    {
        LogError(args, "ActivateAndStoreChildren: the parent object is missing");
        co_return;
    }
    std::vector<SceneObject*> children = parent->GetChildren();
    // All children are hidden before the pick, so those not picked stay hidden and the picked ones
    // appear one by one.
    for (SceneObject* child : children)
        child->SetActive(false);
    Random& random = runtime->GetRandom();
    children = Shuffled(std::move(children), [&random] { return random.NextU64(); });
    // A negative maximum becomes 0 before the cast; cast directly it would turn into a huge size
    // and keep every child.
    const auto keep = static_cast<std::size_t>(std::max(m_MaxChildrenToStore, 0));
    if (children.size() > keep)
        children.resize(keep);
    // Other code can destroy a child during the waits below, so the picks are held as Ref and
    // resolved again just before use.
    std::vector<Ref<SceneObject>> shown(children.begin(), children.end());
    std::vector<VariableValue> result;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        SceneObject* child = shown[i].Get();
        if (child == nullptr)
            continue; // destroyed while waiting
        child->SetActive(true);
        result.emplace_back(shown[i]);
        // No wait follows the last pick: three children at 0.5 s take 1 s in all.
        if (m_DelayBetweenActivations > 0.0f && i + 1 < shown.size())
        {
            // The delay is cut to whole milliseconds, so 0.0125 s waits 12 ms.
            const double millis = std::trunc(static_cast<double>(m_DelayBetweenActivations) * 1000.0);
            co_await Seconds(millis / 1000.0, ClockMode::UnscaledTime);
        }
    }
    // Stored once after the last activation; until then the list variable keeps its earlier
    // contents.
    m_StoreIn.Replace(args, std::move(result));
}

ActivateChildByGlobalName::ActivateChildByGlobalName()
    : parentObject(ObjectSource::Make<GetSceneObjectNone>()), globalNameVariable(ConstantText(""))
{
}

Task ActivateChildByGlobalName::Run(ScriptArgs args)
{
    SceneObject* parent = parentObject.Get(args);
    const std::string name = globalNameVariable.Get(args);
    if (parent == nullptr)
    {
        LogError(args, "ActivateChildByGlobalName: the parent object is missing");
        co_return;
    }
    if (name.empty())
    {
        LogError(args, "Global name variable is null or empty.");
        co_return;
    }
    // Stops at the first match in child order. Other children keep their state, and a name without
    // a match changes nothing and logs nothing.
    for (SceneObject* child : parent->GetChildren())
    {
        if (EqualText(child->GetName(), name, true))
        {
            child->SetActive(true);
            break;
        }
    }
}

MoveChildrenByNameList::MoveChildrenByNameList()
    : m_LocalList(ListVariableRef::Local(SelfSource())), m_SourceParent(SelfSource()), m_TargetParent(SelfSource())
{
}

Task MoveChildrenByNameList::Run(ScriptArgs args)
{
    SceneObject* source = m_SourceParent.Get(args);
    SceneObject* target = m_TargetParent.Get(args);
    // Either parent missing ends the run quietly, before the list is read.
    if (source == nullptr || target == nullptr)
        co_return;
    std::vector<std::string> names;
    // Items that do not hold text are skipped.
    for (const VariableValue& item : (m_ListType == ListType::Global ? m_GlobalList : m_LocalList).Items(args))
        if (const std::string* name = std::get_if<std::string>(&item))
            names.push_back(*name);
    // Gathered first, moved afterwards, so the moves do not disturb the walk over the children.
    std::vector<SceneObject*> moving;
    // Tests direct children with an exact name comparison. One listed name moves every child that
    // bears it, and a name listed twice still moves a child once.
    for (SceneObject* child : source->GetChildren())
        if (std::find(names.begin(), names.end(), child->GetName()) != names.end())
            moving.push_back(child);
    for (SceneObject* child : moving)
        child->SetParent(target, true);
    co_return;
}

ToggleListSceneObjects::ToggleListSceneObjects() : targetObject(ObjectSource::Make<GetSceneObjectNone>()) {}

Task ToggleListSceneObjects::Run(ScriptArgs args)
{
    SceneObject* target = targetObject.Get(args);
    Runtime* runtime = args.GetRuntime();
    if (target == nullptr || runtime == nullptr)
    {
        LogError(args, "ToggleListSceneObjects: no object was found in the selected property");
        co_return;
    }
    std::vector<SceneObject*> candidates;
    if (includeChildren)
        candidates = target->GetChildren();
    Random& random = runtime->GetRandom();
    candidates = Shuffled(std::move(candidates), [&random] { return random.Value(); });
    // Takes no more than there are candidates, and a negative maximum counts as 0.
    const auto take = std::min(candidates.size(), static_cast<std::size_t>(std::max(maxChildrenToSelect, 0)));
    // The first entries of the shuffled order are the random choice; the rest keep the state they
    // had, as nothing is reset beforehand.
    for (std::size_t i = 0; i < take; ++i)
        candidates[i]->SetActive(setActive);
    co_return;
}

} // namespace vigil::game
