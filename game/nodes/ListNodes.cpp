/*
 * Carries out the list nodes: two conditions scan a list for an item, a selector picks one scene
 * object out of a list, a collector gathers tagged objects from the scene, and a transfer moves
 * matching items between lists. Items are VariableValue variants, so code that wants an object
 * goes through VariableAsObject and treats null as "not an object". Lists are looked up when a
 * node runs, and a missing one makes a condition false or ends the instruction quietly. The
 * transfer edits copies and writes both lists back only at the end.
 */
#include "game/nodes/ListNodes.h"

#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/app/Log.h"
#include "platform/level/JsonWriter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/ObjectProperty.h"
#include "platform/scene/Scene.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"

#include <algorithm>
#include <limits>

namespace vigil::game
{

namespace
{
std::string Point(Vec3 p) { return "(" + FormatNumber(p.x) + ", " + FormatNumber(p.y) + ", " + FormatNumber(p.z) + ")"; }

// Compares by pointer, so an object with several colliders, which the overlap query can report
// once per collider, is listed once, at its first position. The object must not be null, as its
// name is logged.
void AddUnique(std::vector<SceneObject*>& objects, SceneObject* object, Log& log)
{
    if (std::find(objects.begin(), objects.end(), object) != objects.end())
        return;
    objects.push_back(object);
    log.Info("Nesne " + object->GetName() + " listeye eklendi.");
}

// Depth first, each parent ahead of its children. An inactive object is skipped along with its
// whole subtree, because the recursion sits after the test.
void CollectActive(const std::vector<SceneObject*>& level, std::vector<SceneObject*>& out)
{
    for (SceneObject* o : level)
    {
        if (!o->IsActiveInHierarchy())
            continue;
        out.push_back(o);
        CollectActive(o->GetChildren(), out);
    }
}

// The file's records, for the JSON writer.
struct CollectedName : Describable
{
    std::string name;
    void Describe(FieldVisitor& v) override { v("name", name); }
};
// Starts as a success with no names; OrvJson sets the flag and appends one entry per object, in
// the order given.
struct CollectedFile : Describable
{
    bool success = true;
    std::vector<CollectedName> collectedObjects;
    void Describe(FieldVisitor& v) override
    {
        v("success", success);
        v("collectedObjects", collectedObjects);
    }
};
} // namespace

ConditionListVariableContainsSceneObject::ConditionListVariableContainsSceneObject() : m_Target(SelfSource()) {}

// Matches by object identity, not by name or tag. The null target has to be turned away first:
// VariableAsObject can give null for an item, and null equal to null would count as a hit.
bool ConditionListVariableContainsSceneObject::Check(const ScriptArgs& args) const
{
    const SceneObject* target = m_Target.Get(args);
    if (m_ListVariable.Resolve(args) == nullptr || target == nullptr)
        return false;
    for (const VariableValue& item : m_ListVariable.Items(args))
        if (VariableAsObject(item) == target)
            return true;
    return false;
}

ConditionListVariableContainsString::ConditionListVariableContainsString() : m_SearchText(ConstantText("")) {}

// Only items that hold a std::string are compared, exactly and with case; an item holding the
// number 5 does not match the text "5". The search text is read once, before the loop.
bool ConditionListVariableContainsString::Check(const ScriptArgs& args) const
{
    if (m_ListVariable.Resolve(args) == nullptr)
        return false;
    const std::string text = m_SearchText.Get(args);
    for (const VariableValue& item : m_ListVariable.Items(args))
        if (const std::string* s = std::get_if<std::string>(&item); s != nullptr && *s == text)
            return true;
    return false;
}

InstructionListItemSelector::InstructionListItemSelector() : m_NameVariables(ObjectTarget::Make<SetSceneObjectNone>()) {}

std::string InstructionListItemSelector::Title() const
{
    // Indexed by the value of SelectionMethod, so the order must follow the enumerators. A
    // negative value turns into a huge index in the cast and gets "?" like one past the end.
    static const char* const METHODS[] = {"FirstItem", "LastItem", "ByIndex", "RandomItem", "Closest", "Farthest"};
    const auto index = static_cast<std::size_t>(m_SelectionMethod);
    const char* method = index < std::size(METHODS) ? METHODS[index] : "?";
    return std::string("Select item from Local List using ") + method + " and assign to " + m_NameVariables.ToString();
}

// Keeps a running best in one pass. The comparisons are strict, which is why an earlier item wins
// a tie: for distances 5, 3, 3 the closest is the second item, since 3 < 3 fails for the third.
SceneObject* InstructionListItemSelector::GetClosestOrFarthestItem(bool isClosest) const
{
    const LocalListVariables* list = localListVariables.Get();
    if (list == nullptr)
        return nullptr;
    SceneObject* best = nullptr;
    // Worst possible start for either direction, so the first object measured replaces it.
    // Farthest needs the negative limit, or an object at distance 0 could never be chosen.
    float bestDistance = isClosest ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    for (const VariableValue& item : list->m_List.Items())
    {
        SceneObject* object = VariableAsObject(item);
        if (object == nullptr)
            continue;
        // Looked up only after an item proved to be an object, so a list without objects returns
        // null instead of raising the error. FailInstruction must not return here, since the
        // reference is dereferenced next.
        const SceneObject* reference = m_ReferencePoint.Get();
        if (reference == nullptr)
            FailInstruction("Closest and Farthest need a reference point");
        const float d = Vec3::Distance(reference->GetPosition(), object->GetPosition());
        if (isClosest ? d < bestDistance : d > bestDistance)
        {
            bestDistance = d;
            best = object;
        }
    }
    return best;
}

// Chooses at most one object and stores it. The early exit on an empty list is what makes
// items[0], items[count - 1] and the random index valid further down.
Task InstructionListItemSelector::Run(ScriptArgs args)
{
    const LocalListVariables* list = localListVariables.Get();
    if (list == nullptr || list->m_List.Size() == 0)
        co_return;
    const std::vector<VariableValue>& items = list->m_List.Items();
    const std::size_t count = items.size();
    SceneObject* chosen = nullptr;
    switch (m_SelectionMethod)
    {
    case SelectionMethod::FirstItem: chosen = VariableAsObject(items[0]); break;
    case SelectionMethod::LastItem: chosen = VariableAsObject(items[count - 1]); break;
    case SelectionMethod::ByIndex:
        // The sign is tested before the cast, which would turn -1 into a large index. With three
        // items, 0 to 2 are accepted; 3 or -1 choose nothing.
        if (m_ItemIndex >= 0 && static_cast<std::size_t>(m_ItemIndex) < count)
            chosen = VariableAsObject(items[static_cast<std::size_t>(m_ItemIndex)]);
        break;
    case SelectionMethod::RandomItem:
        // Relies on Range leaving out its upper bound, so the index stays below count. Without a
        // runtime there is no random source and nothing is chosen.
        if (Runtime* runtime = args.GetRuntime())
            chosen = VariableAsObject(items[static_cast<std::size_t>(runtime->GetRandom().Range(0, static_cast<int>(count)))]);
        break;
    case SelectionMethod::Closest: chosen = GetClosestOrFarthestItem(true); break;
    case SelectionMethod::Farthest: chosen = GetClosestOrFarthestItem(false); break;
    }
    // When nothing was chosen, or the chosen item is not an object, the variable keeps its earlier
    // value.
    if (chosen != nullptr)
        m_NameVariables.Set(args, chosen);
}

// Copies only the names, so two objects with the same name give two equal entries. Returns an
// empty string if the writer yields no text.
std::string InstructionVariablesCollectObjectsTag::OrvJson(const std::vector<SceneObject*>& objects, bool isSuccess)
{
    CollectedFile file;
    file.success = isSuccess;
    for (const SceneObject* object : objects)
    {
        CollectedName entry;
        entry.name = object->GetName();
        file.collectedObjects.push_back(entry);
    }
    JsonWriter writer;
    // Makes the element type of collectedObjects known to the writer before Write meets the
    // vector.
    writer.RecordList<CollectedName>();
    // Names that are not valid UTF-8 come out with replacement characters: the file stays JSON.
    return writer.Write(file, JsonStyle::Indented).value_or(std::string());
}

void InstructionVariablesCollectObjectsTag::SaveResultAsOrvJson(Runtime& runtime, const std::vector<SceneObject*>& objects,
                                                                bool isSuccess)
{
    Log& log = runtime.GetLog();
    const std::filesystem::path path = runtime.GetApplication().DataFolder() / FILE_NAME;
    std::string error;
    if (!WriteFileAtomically(path, OrvJson(objects, isSuccess) + "\n", &error))
    {
        log.Error("ORV JSON kaydetme sırasında hata oluştu: " + error);
        return;
    }
    log.Info("ORV uyumlu JSON dosyası kaydedildi: " + path.string());
}

// Works in one of two ways. With useRadiusCheck the physics query supplies candidates, so only
// objects with colliders can be found; without it the active hierarchy is walked, and origin and
// both radii play no part beyond the log. Both ways keep exact tag matches and add each object
// once. Without a runtime the result is empty and nothing is logged or saved.
std::vector<SceneObject*> InstructionVariablesCollectObjectsTag::Collect(const ScriptArgs& args, Vec3 origin, float maxRadius,
                                                                         float minRadius)
{
    std::vector<SceneObject*> objects;
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        return objects;
    Log& log = runtime->GetLog();
    log.Info("Collect metodu çağrıldı. Origin: " + Point(origin) + ", MaxRadius: " + FormatNumber(maxRadius) +
             ", MinRadius: " + FormatNumber(minRadius) + ", UseRadiusCheck: " + (useRadiusCheck ? "True" : "False"));
    if (useRadiusCheck)
    {
        // A completely filled buffer cannot be told from a cut-off result, so the query is
        // repeated with twice the room until a slot stays free. With 300 colliders the first pass
        // fills 256, the second gets 300 of 512 and ends the loop.
        std::vector<Collider*> colliders(256);
        int count = 0;
        while (true)
        {
            count = Physics::Of(*runtime).OverlapSphere(origin, maxRadius, colliders.data(), static_cast<int>(colliders.size()),
                                                        ALL_LAYERS, TriggerQuery::Collide);
            if (count < static_cast<int>(colliders.size()))
                break;
            colliders.resize(colliders.size() * 2); // full: there may be more
        }
        log.Info("OverlapSphere " + std::to_string(count) + " nesne döndürdü.");
        for (int i = 0; i < count; ++i)
        {
            SceneObject& object = colliders[static_cast<std::size_t>(i)]->GetObject();
            const std::string& name = object.GetName();
            // Measured to the object's position, not to its collider. With maxRadius 10, an object
            // positioned 12 away whose collider reaches into the sphere is still kept.
            const float d = Vec3::Distance(origin, object.GetPosition());
            log.Info("Nesne: " + name + ", Mesafe: " + FormatNumber(d));
            // The inner bound is exclusive: with minRadius 2, an object at exactly 2 is dropped
            // and one at 2.1 stays. Even with minRadius 0, an object exactly at the origin is
            // dropped.
            if (d <= minRadius)
            {
                log.Info("Nesne " + name + " minRadius kontrolünden geçemedi.");
                continue;
            }
            if (object.GetTag() != m_Tag)
            {
                log.Info("Nesne " + name + " tag kontrolünden geçemedi. Beklenen Tag: " + m_Tag);
                continue;
            }
            AddUnique(objects, &object, log);
        }
    }
    else
    {
        std::vector<SceneObject*> all;
        CollectActive(runtime->GetScene().GetRoots(), all);
        log.Info("Hiyerarşide " + std::to_string(all.size()) + " nesne bulundu.");
        for (SceneObject* object : all)
        {
            if (object->GetTag() != m_Tag)
                continue;
            log.Info("Nesne " + object->GetName() + " tag kontrolünden geçti.");
            AddUnique(objects, object, log);
        }
    }
    log.Info("Toplam " + std::to_string(objects.size()) + " nesne toplandı.");
    // Runs for an empty result too, which writes a file with no names. The save reports trouble
    // only in the log, so the returned list does not depend on it.
    if (saveAsJson)
        SaveResultAsOrvJson(*runtime, objects, true);
    return objects;
}

CompareAndTransferListObjects::CompareAndTransferListObjects() : m_CompareString(ConstantText("")) {}

std::string CompareAndTransferListObjects::GetPropertyName() const
{
    // Custom leaves the switch for the final return, as would a value outside the enumeration. Run
    // compares the returned text, so a custom name of "tag" acts like the Tag option.
    switch (m_PropertyOption)
    {
    case PropertyOption::Name: return "name";
    case PropertyOption::Tag: return "tag";
    case PropertyOption::Custom: break;
    }
    return m_CustomPropertyName;
}

std::string CompareAndTransferListObjects::Title() const
{
    if (m_CompareType == CompareType::String)
        return "Compare & Transfer (String)";
    return "Compare & Transfer (Scene Object) by '" + GetPropertyName() + "'";
}

// Finds the matches first, then takes them out of the source copy and adds them to the target
// copy. An unresolved list or an empty compare text ends the run with both lists unchanged.
Task CompareAndTransferListObjects::Run(ScriptArgs args)
{
    const std::string text = m_CompareString.Get(args);
    if (m_SourceList.Resolve(args) == nullptr || m_TargetList.Resolve(args) == nullptr || text.empty())
        co_return;
    std::vector<VariableValue> source = m_SourceList.Items(args);
    std::vector<VariableValue> target = m_TargetList.Items(args);
    const std::string property = GetPropertyName();
    // Gathered separately because erasing from source inside the loop would invalidate its
    // iterators.
    std::vector<VariableValue> matches;
    for (const VariableValue& item : source)
    {
        // Empty slots stay in the source and are never transferred.
        if (std::holds_alternative<std::monostate>(item))
            continue;
        bool match = false;
        if (m_CompareType == CompareType::String)
        {
            match = VariableAsText(item) == text;
        }
        else if (const SceneObject* object = VariableAsObject(item))
        {
            if (property == "name" && object->GetName() == text)
                match = true;
            else if (property == "tag" && object->GetTag() == text)
                match = true;
            else if (!property.empty())
            {
                std::string value;
                // The text counts only if the property could be read; an object without it is no
                // match.
                match = ReadObjectProperty(*object, property, value) && value == text;
            }
        }
        if (match)
            matches.push_back(item);
    }
    for (const VariableValue& match : matches)
    {
        // Removes one equal item per match, while the target takes a value only if it has none
        // equal. Source [A, B, A] with A matching gives matches [A, A]: both leave the source,
        // which becomes [B], and an empty target ends as [A].
        const auto at = std::find_if(source.begin(), source.end(), [&](const VariableValue& v) { return VariableEquals(v, match); });
        if (at != source.end())
            source.erase(at);
        if (std::none_of(target.begin(), target.end(), [&](const VariableValue& v) { return VariableEquals(v, match); }))
            target.push_back(match);
    }
    // The target goes last on purpose of order: if both references name the same list, the target
    // copy still holds the matches, whereas writing the source last would lose them.
    m_SourceList.Replace(args, std::move(source));
    m_TargetList.Replace(args, std::move(target));
}

} // namespace vigil::game
