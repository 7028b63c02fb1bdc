/*
 * Declares the script nodes that act on the scene or test it: instructions, whose Run returns a
 * Task, and conditions, whose Check answers at once with a bool. Apart from a few plain settings,
 * a node keeps value sources and targets, which are resolved against the ScriptArgs of the current
 * run, so one node can give different results for different objects. Each node also hands its
 * fields by name to a FieldVisitor through Describe, and builds a readable line from the texts of
 * its sources and targets.
 */
#pragma once
// The framework's own instructions and conditions: waiting, variables, activation, messages and
// moving actors.
#include "platform/runtime/ClockMode.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Matches.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

class InstructionWait : public Cloneable<InstructionWait, InstructionNode>
{
public:
    NumberSource m_Seconds;
    // The clock is a plain setting and not a source, so unlike m_Seconds it does not depend on the
    // args. Title leaves it out, so two waits that differ only in their clock read the same.
    ClockMode m_Time = ClockMode::GameTime;
    InstructionWait();
    VIGIL_NODE_INFO("Wait Seconds", "Time/Wait Seconds", "Waits a number of seconds")
    void Describe(FieldVisitor& v) override
    {
        v("m_Seconds", m_Seconds);
        v("m_Time", m_Time);
    }
    std::string Title() const override { return "Wait " + m_Seconds.ToString() + " seconds"; }
    Task Run(ScriptArgs args) override;
};

class InstructionSetNumber : public Cloneable<InstructionSetNumber, InstructionNode>
{
public:
    // A target is written and a source is read, so the two fields differ in kind even when both
    // name the same variable. If their texts are Global.score and 3, Title gives "Set Global.score
    // = 3".
    NumberTarget m_Set;
    NumberSource m_From;
    InstructionSetNumber();
    VIGIL_NODE_INFO("Set Number", "Variables/Set Number", "Stores a number")
    void Describe(FieldVisitor& v) override
    {
        v("m_Set", m_Set);
        v("m_From", m_From);
    }
    std::string Title() const override { return "Set " + m_Set.ToString() + " = " + m_From.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Adds to a readable number target (a variable); a target that cannot be read counts from 0.
class InstructionAddNumber : public Cloneable<InstructionAddNumber, InstructionNode>
{
public:
    // With SetNumberLocalName there is nothing to read while the object has no LocalNameVariables,
    // so adding 5 then stores 5, and the write is what adds the component.
    NumberTarget m_Set;
    NumberSource m_Value;
    InstructionAddNumber();
    VIGIL_NODE_INFO("Add Number", "Variables/Add Number", "Adds a value to a number")
    void Describe(FieldVisitor& v) override
    {
        v("m_Set", m_Set);
        v("m_Value", m_Value);
    }
    std::string Title() const override { return m_Set.ToString() + " + " + m_Value.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionSetText : public Cloneable<InstructionSetText, InstructionNode>
{
public:
    TextTarget m_Set;
    TextSource m_From;
    InstructionSetText();
    VIGIL_NODE_INFO("Set Text", "Variables/Set Text", "Stores a text")
    void Describe(FieldVisitor& v) override
    {
        v("m_Set", m_Set);
        v("m_From", m_From);
    }
    std::string Title() const override { return "Set " + m_Set.ToString() + " = " + m_From.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionSetActive : public Cloneable<InstructionSetActive, InstructionNode>
{
public:
    // Both fields are sources, so the object and the new state are decided at each run. An object
    // source may give nullptr, as GetSceneObjectNone does, so its result needs a test before use.
    ObjectSource m_Object;
    BoolSource m_Active;
    InstructionSetActive();
    VIGIL_NODE_INFO("Set Active", "Game Objects/Set Active", "Activates or deactivates a game object")
    void Describe(FieldVisitor& v) override
    {
        v("m_Object", m_Object);
        v("m_Active", m_Active);
    }
    std::string Title() const override { return "Set " + m_Object.ToString() + " active " + m_Active.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Writes a message to the log and the run's timeline.
class InstructionDebugLog : public Cloneable<InstructionDebugLog, InstructionNode>
{
public:
    TextSource m_Message;
    InstructionDebugLog();
    VIGIL_NODE_INFO("Log Message", "Debug/Log Message", "Writes a message to the log")
    void Describe(FieldVisitor& v) override { v("m_Message", m_Message); }
    std::string Title() const override { return "Log " + m_Message.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Walks an actor to a position; completes on arrival, or at once when no path exists.
class InstructionActorMoveTo : public Cloneable<InstructionActorMoveTo, ActorNavigationNode>
{
public:
    ObjectSource m_Actor;
    // This gives a point and not an object. A GetPositionSceneObject whose object is missing gives
    // the zero vector, which looks like a real destination at the world's origin.
    PositionSource m_Location;
    NumberSource m_StopDistance;
    NumberSource m_Speed; // 0 or less: the actor's own speed
    bool m_WaitToArrive = true;
    InstructionActorMoveTo();
    VIGIL_NODE_INFO("Move To", "Characters/Navigation/Move To", "Walks a character to a position")
    void Describe(FieldVisitor& v) override
    {
        v("m_Actor", m_Actor);
        v("m_Location", m_Location);
        v("m_StopDistance", m_StopDistance);
        v("m_Speed", m_Speed);
        v("m_WaitToArrive", m_WaitToArrive);
    }
    // Only the actor and the place are shown. Moves that differ in stop distance, speed or waiting
    // alone read alike.
    std::string Title() const override { return "Move " + m_Actor.ToString() + " to " + m_Location.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Walks an actor to a MoveMarker, stopping at the marker's stop distance.
class InstructionActorMoveToMarker : public Cloneable<InstructionActorMoveToMarker, ActorNavigationNode>
{
public:
    ObjectSource m_Actor;
    // The source gives a scene object, not the marker itself, and it may be null like the result
    // of any object source.
    ObjectSource m_Marker;
    NumberSource m_Speed;
    bool m_WaitToArrive = true;
    InstructionActorMoveToMarker();
    VIGIL_NODE_INFO("Move To Marker", "Characters/Navigation/Move To Marker", "Walks a character to a marker")
    void Describe(FieldVisitor& v) override
    {
        v("m_Actor", m_Actor);
        v("m_Marker", m_Marker);
        v("m_Speed", m_Speed);
        v("m_WaitToArrive", m_WaitToArrive);
    }
    std::string Title() const override { return "Move " + m_Actor.ToString() + " to " + m_Marker.ToString(); }
    Task Run(ScriptArgs args) override;
};

class ConditionCompareNumber : public Cloneable<ConditionCompareNumber, ConditionNode>
{
public:
    NumberSource m_Value;
    NumberComparison m_Comparison;
    ConditionCompareNumber();
    VIGIL_NODE_INFO("Compare Number", "Math/Compare Number", "Compares a number with another")
    void Describe(FieldVisitor& v) override
    {
        v("m_Value", m_Value);
        v("m_Comparison", m_Comparison);
    }
    std::string Summary() const override { return m_Value.ToString() + " " + m_Comparison.ToString(); }
    // The value is read first, and the comparison then gets the same args, so both sides are
    // resolved for the same run. A random source in m_Value is drawn anew at each check.
    bool Check(const ScriptArgs& args) const override { return m_Comparison.Match(m_Value.Get(args), args); }
};

class ConditionBool : public Cloneable<ConditionBool, ConditionNode>
{
public:
    // A variable source gives false when its object has no variable set or when there is no
    // runtime, so the condition then fails instead of raising an error.
    BoolSource m_Value;
    ConditionBool();
    VIGIL_NODE_INFO("Is True", "Math/Is True", "Passes when a boolean is true")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    std::string Summary() const override { return m_Value.ToString(); }
    bool Check(const ScriptArgs& args) const override { return m_Value.Get(args); }
};

} // namespace vigil
