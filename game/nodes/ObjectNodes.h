/*
 * Declares graph instructions that work on scene objects. Each class holds its settings as fields,
 * Describe passes these to a visitor under the fields' own names, and Run reads the sources afresh
 * whenever it executes. Results leave through a target or a list variable, or show in the scene
 * itself as a changed active state or parent. A new setting therefore needs a field, a line in
 * Describe and its use in Run.
 */
#pragma once
// Finding, showing, gathering and moving scene objects and their children.
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vigil::game
{

// Searches either the whole scene or below one parent, and hands the result to the output.
class InstructionFindSceneObject : public Cloneable<InstructionFindSceneObject, InstructionNode>
{
public:
    TextSource sceneObjectName;   // a name, or a path of names ("Crates/Small")
    // Selects the kind of search; parent is read only when this is true.
    bool searchFromParent = false;
    ObjectSource parent;          // whose children are searched, with searchFromParent
    // Receives null when the search finds nothing, so later steps should be ready for an empty
    // result.
    ObjectTarget output;

    InstructionFindSceneObject();
    VIGIL_NODE_INFO("Find Scene Object", "Game Objects/Find Scene Object",
                    "Finds a scene object in the scene and stores it in a variable")
    void Describe(FieldVisitor& v) override
    {
        v("sceneObjectName", sceneObjectName);
        v("searchFromParent", searchFromParent);
        v("parent", parent);
        v("output", output);
    }
    std::string Title() const override { return "Find Scene Object " + sceneObjectName.ToString(); }
    // Ends with an error when asked to search a parent and there is none.
    Task Run(ScriptArgs args) override;
};

// Takes the position once, at the moment of the run; later movement of the object does not reach
// the target.
class InstructionStoreSceneObjectPosition : public Cloneable<InstructionStoreSceneObjectPosition, InstructionNode>
{
public:
    ObjectSource m_SceneObject;
    PositionTarget m_Target;

    InstructionStoreSceneObjectPosition();
    VIGIL_NODE_INFO("Store Scene Object Position", "Game Objects/Store Scene Object Position",
                    "Stores the position of a scene object")
    void Describe(FieldVisitor& v) override
    {
        v("m_SceneObject", m_SceneObject);
        v("m_Target", m_Target);
    }
    std::string Title() const override
    {
        return "Store Position from " + m_SceneObject.ToString() + " to " + m_Target.ToString() + " ";
    }
    Task Run(ScriptArgs args) override;
};

// Writes the angles through a position target, so the receiving variable holds three angles and
// not a point in space.
class InstructionStoreSceneObjectRotation : public Cloneable<InstructionStoreSceneObjectRotation, InstructionNode>
{
public:
    ObjectSource m_SceneObject;
    PositionTarget m_Target; // Euler degrees, each in [0, 360)

    InstructionStoreSceneObjectRotation();
    VIGIL_NODE_INFO("Store Scene Object Rotation", "Game Objects/Store Scene Object Rotation",
                    "Stores the rotation of a scene object")
    void Describe(FieldVisitor& v) override
    {
        v("m_SceneObject", m_SceneObject);
        v("m_Target", m_Target);
    }
    std::string Title() const override
    {
        return "Store Rotation from " + m_SceneObject.ToString() + " to " + m_Target.ToString() + " ";
    }
    Task Run(ScriptArgs args) override;
};

// Switches the first N elements on and the rest off, with N read anew on each run. Five children
// and a value of 3 leave children 0 to 2 on and 3 and 4 off.
class InstructionNumberChildObjectToActive : public Cloneable<InstructionNumberChildObjectToActive, InstructionNode>
{
public:
    // Where the elements come from. Run reads just the source that belongs to the chosen mode and
    // ignores the other two.
    enum class ChildCountMode : std::int32_t
    {
        ParentChildren = 0,
        LocalList = 1,
        GlobalList = 2,
    };

    ChildCountMode m_Mode = ChildCountMode::ParentChildren;
    // Contributes its direct children; when it gives no object there are no elements and nothing
    // changes.
    ObjectSource m_ParentObject;
    ListVariableRef m_LocalList;
    ListVariableRef m_GlobalList;
    NumberTarget m_SetVariable; // how many are active; read only

    InstructionNumberChildObjectToActive();
    VIGIL_NODE_INFO("Number Child Object To Active", "Math/Child Objects/Number Child Object To Active",
                    "Sets the active state of the children of a parent, or of the objects of a local or global list, "
                    "from the value of a variable")
    VIGIL_NODE_PARAMETERS({"SetVariable", "The variable that determines how many children will be active."})
    void Describe(FieldVisitor& v) override
    {
        v("m_Mode", m_Mode);
        v("m_ParentObject", m_ParentObject);
        v("m_LocalList", m_LocalList);
        v("m_GlobalList", m_GlobalList);
        v("m_SetVariable", m_SetVariable);
    }
    Task Run(ScriptArgs args) override;

    // A count read from a number: truncated and held to 32 bits; NaN and both infinities give the smallest count.
    static std::int32_t CountOf(double value);
};

// Builds the collection in a local list and writes it to the variable in one step at the end.
class InstructionCollectChildren : public Cloneable<InstructionCollectChildren, InstructionNode>
{
public:
    // With A, B stored and children B, C: Replace gives B, C; Add gives A, B, B, C;
    // AddOnlyIfUnique gives A, B, C.
    enum class CollectionMode : std::int32_t
    {
        Replace = 0,
        Add = 1,
        AddOnlyIfUnique = 2,
    };

    ObjectSource m_Object;
    // The object itself goes in ahead of its children and passes the same uniqueness check.
    bool m_IncludeGivenObject = false;
    // When false, the walk stops at the direct children.
    bool m_IncludeSubchildren = false;
    CollectionMode m_CollectionMode = CollectionMode::Replace;
    // Both the starting contents for the adding modes and the place the result goes.
    ListVariableRef m_StoreIn;

    InstructionCollectChildren();
    VIGIL_NODE_INFO("Collect Children", "Variables/Collect Children", "Collects the children of a Game Object into a List Variable")
    VIGIL_NODE_PARAMETERS({"Object", "The object that you wish to collect the children from"},
                          {"Include Given Object", "If checked, the collection will also include the object itself (the one given in the parameter above)"},
                          {"Include Sub Children", "If checked, not only will the direct children be included, but their children too, and so on, for every layer of children."},
                          {"Store In", "The list that you wish to store the collection in"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Object", m_Object);
        v("m_IncludeGivenObject", m_IncludeGivenObject);
        v("m_IncludeSubchildren", m_IncludeSubchildren);
        v("m_CollectionMode", m_CollectionMode);
        v("m_StoreIn", m_StoreIn);
    }
    std::string Title() const override { return "Collect Children from " + m_Object.ToString(); }
    Task Run(ScriptArgs args) override;

private:
    // Both helpers change only the list passed in; m_StoreIn stays untouched until Run writes it.
    void Add(std::vector<VariableValue>& list, SceneObject& object) const;
    void FindAndAddChildren(std::vector<VariableValue>& list, SceneObject& parent) const;
};

// Hides all direct children of the parent, then shows a random few of them one at a time and
// stores those shown. The run lasts as long as its delays, and the scene can change in between.
class ActivateAndStoreChildren : public Cloneable<ActivateAndStoreChildren, InstructionNode>
{
public:
    ObjectSource m_ParentObject;
    // Zero or less hides every child and stores an empty list.
    std::int32_t m_MaxChildrenToStore = 5;
    // Replaced by the new picks, never appended to.
    ListVariableRef m_StoreIn;
    // Zero or less shows all the picks without waiting.
    float m_DelayBetweenActivations = 0.5f; // real seconds

    ActivateAndStoreChildren();
    VIGIL_NODE_INFO("ActivateAndStoreChildren", "ActivateAndStoreChildren", "")
    void Describe(FieldVisitor& v) override
    {
        v("m_ParentObject", m_ParentObject);
        v("m_MaxChildrenToStore", m_MaxChildrenToStore);
        v("m_StoreIn", m_StoreIn);
        v("m_DelayBetweenActivations", m_DelayBetweenActivations);
    }
    std::string Title() const override { return "Activate & Store Children from " + m_ParentObject.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Switches on one child chosen by name. Siblings are not switched off, so showing just one needs
// them hidden beforehand.
class ActivateChildByGlobalName : public Cloneable<ActivateChildByGlobalName, InstructionNode>
{
public:
    ObjectSource parentObject;
    // A general text source, so a constant works as well as a variable. An empty text logs an
    // error and activates nothing.
    TextSource globalNameVariable;

    ActivateChildByGlobalName();
    VIGIL_NODE_INFO("ActivateChildByGlobalName", "ActivateChildByGlobalName", "")
    void Describe(FieldVisitor& v) override
    {
        v("parentObject", parentObject);
        v("globalNameVariable", globalNameVariable);
    }
    Task Run(ScriptArgs args) override;
};

// Moves the direct children of one parent whose names stand in a list to another parent; deeper
// descendants are not matched by name themselves.
class MoveChildrenByNameList : public Cloneable<MoveChildrenByNameList, InstructionNode>
{
public:
    // Global comes first here, while ChildCountMode puts its local list before the global one, so
    // the numbers of the two enums are not interchangeable.
    enum class ListType : std::int32_t
    {
        Global = 0,
        Local = 1,
    };

    ListType m_ListType = ListType::Global;
    ListVariableRef m_GlobalList;
    ListVariableRef m_LocalList;
    // Source and target must both resolve, or nothing is moved.
    ObjectSource m_SourceParent;
    ObjectSource m_TargetParent;

    MoveChildrenByNameList();
    VIGIL_NODE_INFO("Move Children By Name List", "ORV/Hierarchy/Move Children By Name List",
                    "Belirtilen parent altındaki, ismi listede olan child'ları hedef parent'a taşır.")
    void Describe(FieldVisitor& v) override
    {
        v("m_ListType", m_ListType);
        v("m_GlobalList", m_GlobalList);
        v("m_LocalList", m_LocalList);
        v("m_SourceParent", m_SourceParent);
        v("m_TargetParent", m_TargetParent);
    }
    Task Run(ScriptArgs args) override;
};

// Sets one active state on a random selection of the target's direct children. Unlike
// ActivateAndStoreChildren it neither hides the others first nor stores what it chose.
class ToggleListSceneObjects : public Cloneable<ToggleListSceneObjects, InstructionNode>
{
public:
    ObjectSource targetObject;
    // The state given to the chosen children: false hides them, true shows them.
    bool setActive = false;
    bool includeChildren = true;
    // An upper limit: with 5 here and three children, all three are chosen; zero or less chooses
    // none.
    std::int32_t maxChildrenToSelect = 5;

    ToggleListSceneObjects();
    VIGIL_NODE_INFO("ToggleListSceneObjects", "ToggleListSceneObjects", "")
    void Describe(FieldVisitor& v) override
    {
        v("targetObject", targetObject);
        v("setActive", setActive);
        v("includeChildren", includeChildren);
        v("maxChildrenToSelect", maxChildrenToSelect);
    }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
