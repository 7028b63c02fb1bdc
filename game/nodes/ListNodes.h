/*
 * Declares nodes that share one shape: public settings, a Describe that passes them to a visitor
 * under fixed text keys, a short text for display, and a Check or Run that does the work. The keys
 * are literals, so renaming a member does not rename its key. Conditions answer through a const
 * Check, while instructions run as a Task. The collector differs in that it builds on
 * CollectInstructionBase and supplies only the gathering step and part of the title.
 */
#pragma once
// Nodes that test, pick from, fill and move between list variables, and the loot collector that can
// write what it gathered to a JSON file.
#include "platform/scene/Ref.h"
#include "platform/scripting/CollectInstruction.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/Variables.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vigil::game
{

// True when some item is the very object m_Target yields; an unresolved list or a null target
// gives false.
class ConditionListVariableContainsSceneObject : public Cloneable<ConditionListVariableContainsSceneObject, ConditionNode>
{
public:
    ListVariableRef m_ListVariable;
    // Starts as the self source, set in the constructor.
    ObjectSource m_Target;

    ConditionListVariableContainsSceneObject();
    VIGIL_NODE_INFO("List Variable Contains Game Object", "Variables/List Variable Contains Game Object",
                    "Checks whether a game object is in a local or global list variable")
    VIGIL_NODE_PARAMETERS({"List Variable", "Local List or Global List which elements are iterated"})
    void Describe(FieldVisitor& v) override
    {
        v("m_ListVariable", m_ListVariable);
        v("m_Target", m_Target);
    }
    std::string Summary() const override { return m_ListVariable.DisplayText() + " contains " + m_Target.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// True when some item is a string equal to the search text; items of other kinds are passed over
// without conversion.
class ConditionListVariableContainsString : public Cloneable<ConditionListVariableContainsString, ConditionNode>
{
public:
    ListVariableRef m_ListVariable;
    TextSource m_SearchText;

    ConditionListVariableContainsString();
    VIGIL_NODE_INFO("List Variable contains String", "Variables/List Variable contains String",
                    "Checks if a string exists in List Variable and return true if exists, false if it doesn't")
    VIGIL_NODE_PARAMETERS({"List Variable", "Local List or Global List which elements are iterated"},
                          {"Search Text", "The string to check for"})
    void Describe(FieldVisitor& v) override
    {
        v("m_ListVariable", m_ListVariable);
        v("m_SearchText", m_SearchText);
    }
    std::string Summary() const override { return m_ListVariable.DisplayText() + " contains " + m_SearchText.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// Picks one item by the chosen method and stores it only if it is a scene object. An empty list, a
// bad index or a non-object item leaves the variable as it was.
class InstructionListItemSelector : public Cloneable<InstructionListItemSelector, InstructionNode>
{
public:
    // The values are spelled out and also index the name table in Title, so a new method needs a
    // table entry at the same position and a case in Run.
    enum class SelectionMethod : std::int32_t
    {
        FirstItem = 0,
        LastItem = 1,
        ByIndex = 2,
        RandomItem = 3,
        Closest = 4,
        Farthest = 5,
    };

    // A direct reference to a local list, not a ListVariableRef as in the conditions above. Unset,
    // it makes Run end without effect.
    Ref<LocalListVariables> localListVariables;
    ObjectTarget m_NameVariables;
    Ref<SceneObject> m_ReferencePoint; // for Closest and Farthest
    SelectionMethod m_SelectionMethod = SelectionMethod::FirstItem;
    // Counted from zero and read only for ByIndex; a negative or too large value selects nothing.
    std::int32_t m_ItemIndex = 0;

    InstructionListItemSelector();
    VIGIL_NODE_INFO("List Item Selector", "Path/List Paths and Select",
                    "Selects an item from a list based on a specified method (first, last, by index, random, closest, "
                    "or farthest) and assigns it to a named variable.")
    void Describe(FieldVisitor& v) override
    {
        v("localListVariables", localListVariables);
        v("m_NameVariables", m_NameVariables);
        v("m_ReferencePoint", m_ReferencePoint);
        v("m_SelectionMethod", m_SelectionMethod);
        v("m_ItemIndex", m_ItemIndex);
    }
    std::string Title() const override;
    // Ends with an error in a distance mode without a reference point, once the list holds an object.
    Task Run(ScriptArgs args) override;

    // The list's scene object nearest to (or farthest from) the reference point; earlier ones win ties.
    SceneObject* GetClosestOrFarthestItem(bool isClosest) const;
};

// Gathers scene objects whose tag equals m_Tag, either around a point or across the active
// hierarchy, and can save their names.
class InstructionVariablesCollectObjectsTag : public Cloneable<InstructionVariablesCollectObjectsTag, CollectInstructionBase>
{
public:
    // One fixed name for the class: every node that saves writes to the same path, so the latest
    // save replaces the one before.
    static constexpr const char* FILE_NAME = "CollectedObjects_ORV.json";

    std::string m_Tag;
    bool useColliderCheck = true;  // kept with the node, not consulted
    bool useHierarchyCheck = false; // kept with the node, not consulted
    // Chooses the source of candidates: true asks physics for colliders within the radius, false
    // walks the active hierarchy and ignores the radii.
    bool useRadiusCheck = true;
    bool saveAsJson = false;

    VIGIL_NODE_INFO("Collect Object Tag", "Variables/Collect Object Tag",
                    "Collects all Objects by Tag that are within a certain radius of a position")
    VIGIL_NODE_PARAMETERS({"Tag", "A string that represents a group of game objects"})
    void Describe(FieldVisitor& v) override
    {
        // The base's settings are described ahead of this class's own, so they are not left out by
        // the override.
        CollectInstructionBase::Describe(v);
        v("m_Tag", m_Tag);
        v("useColliderCheck", useColliderCheck);
        v("useHierarchyCheck", useHierarchyCheck);
        v("useRadiusCheck", useRadiusCheck);
        v("saveAsJson", saveAsJson);
    }

    // Writes the collected names to FILE_NAME in the application's data folder, atomically; a failure
    // is logged and the collection still succeeds.
    static void SaveResultAsOrvJson(Runtime& runtime, const std::vector<SceneObject*>& objects, bool isSuccess);
    // The file's text.
    static std::string OrvJson(const std::vector<SceneObject*>& objects, bool isSuccess);

protected:
    // The pointers refer to live scene objects and carry no ownership; none is null and none is
    // repeated.
    std::vector<SceneObject*> Collect(const ScriptArgs& args, Vec3 origin, float maxRadius, float minRadius) override;
    std::string TitleTarget() const override { return "Object with tag " + m_Tag; }
};

// Moves every item that matches a text from the source list to the target list. Duplicates leave
// the source together but arrive as one, and a value the target already has is not added again.
class CompareAndTransferListObjects : public Cloneable<CompareAndTransferListObjects, InstructionNode>
{
public:
    // String compares the text of the item itself; SceneObject compares a property of the object
    // the item refers to and passes over items that are not objects.
    enum class CompareType : std::int32_t
    {
        String = 0,
        SceneObject = 1,
    };
    // Consulted only when comparing scene objects; in String mode it has no effect on matching.
    enum class PropertyOption : std::int32_t
    {
        Name = 0,
        Tag = 1,
        Custom = 2,
    };

    CompareType m_CompareType = CompareType::String;
    ListVariableRef m_SourceList;
    ListVariableRef m_TargetList;
    // Read once at the start of a run; if it comes out empty, the run ends before touching either
    // list.
    TextSource m_CompareString;
    PropertyOption m_PropertyOption = PropertyOption::Name;
    // Used for the Custom option. An empty name skips the property lookup, so no object matches.
    std::string m_CustomPropertyName;

    CompareAndTransferListObjects();
    VIGIL_NODE_INFO("CompareAndTransferListObjects", "CompareAndTransferListObjects", "")
    void Describe(FieldVisitor& v) override
    {
        v("m_CompareType", m_CompareType);
        v("m_SourceList", m_SourceList);
        v("m_TargetList", m_TargetList);
        v("m_CompareString", m_CompareString);
        v("m_PropertyOption", m_PropertyOption);
        v("m_CustomPropertyName", m_CustomPropertyName);
    }
    std::string Title() const override;
    Task Run(ScriptArgs args) override;

    // The property compared in SceneObject mode: "name", "tag" or the custom name. Title shows the
    // same text.
    std::string GetPropertyName() const;
};

} // namespace vigil::game
