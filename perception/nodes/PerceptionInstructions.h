/*
 * Declares instruction nodes for script graphs, whose settings are value sources that a Run
 * coroutine reads. The awareness instructions share a base class with a perception and a target,
 * while track and untrack declare a like pair themselves. Describe hands the fields with their
 * names to a visitor, and Title builds a short text from the sources without running anything.
 */
#pragma once
// Instructions with which graphs start and stop tracking and raise, lower and relay awareness.
// A missing perception or target makes a run do nothing; every one completes at once.
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scripting/Nodes.h"

namespace vigil
{

// Holds the settings common to the awareness instructions and gives them their defaults. It does
// not define Run; the derived classes do, and they name this class as the second argument of
// Cloneable to inherit the fields.
class TInstructionPerceptionAwareness : public InstructionNode
{
public:
    // The help of the two settings every awareness instruction has.
    static constexpr ParameterHelp PERCEPTION_HELP{"Perception", "The Perception component that changes its awareness"};
    static constexpr ParameterHelp TARGET_HELP{"Target", "The target game object that changes its awareness"};

    // Kept as a source and not as a resolved pointer, so the object is looked up when the
    // instruction runs and may differ from one run to the next.
    ObjectSource m_Perception;
    ObjectSource m_Target;

    TInstructionPerceptionAwareness();
    // An override in a derived class has to call this one, or these two settings would not reach
    // the visitor. Relay adds no fields and inherits it unchanged.
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
    }
};

class InstructionPerceptionAwarenessAdd : public Cloneable<InstructionPerceptionAwarenessAdd, TInstructionPerceptionAwareness>
{
public:
    NumberSource m_Increment;
    // Belongs to this one instruction and not to the perception, so two nodes may raise the same
    // target towards different limits.
    NumberSource m_MaxLevel;

    InstructionPerceptionAwarenessAdd();
    VIGIL_NODE_INFO("Increase Awareness", "Perception/Awareness/Increase Awareness",
                    "Increases the awareness of a target on a Perception component")
    VIGIL_NODE_PARAMETERS(PERCEPTION_HELP, TARGET_HELP, {"Increment", "The increment value of awareness"},
                          {"Maximum Level", "The maximum Awareness this increment can reach"})
    VIGIL_NODE_EXAMPLE("Use the Maximum Level if you want to increase the Awareness up to a certain threshold. For "
                       "example, throwing a bottle nearby will make guards suspicious but never reach the state of Aware")
    VIGIL_NODE_KEYWORDS("Know", "Detect", "Alert", "See", "Add", "Sum")
    void Describe(FieldVisitor& v) override
    {
        // The base fields come first, so the visitor meets perception, target, increment and
        // maximum level in the same order as the help entries above.
        TInstructionPerceptionAwareness::Describe(v);
        v("m_Increment", m_Increment);
        v("m_MaxLevel", m_MaxLevel);
    }
    // Leaves out the target and the maximum level. If the perception prints as Guard and the
    // increment as 0.1, the title is "Awareness on Guard + 0.1".
    std::string Title() const override { return "Awareness on " + m_Perception.ToString() + " + " + m_Increment.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionPerceptionAwarenessSubtract
    : public Cloneable<InstructionPerceptionAwarenessSubtract, TInstructionPerceptionAwareness>
{
public:
    // Passed to SubtractAwareness with its sign unchanged, so an amount to take away is entered as
    // a positive number, like the default 0.1. There is no lower limit to set, in contrast to the
    // maximum level of the add instruction.
    NumberSource m_Decrement;

    InstructionPerceptionAwarenessSubtract();
    VIGIL_NODE_INFO("Decrease Awareness", "Perception/Awareness/Decrease Awareness",
                    "Decreases the awareness of a target on a Perception component")
    VIGIL_NODE_PARAMETERS(PERCEPTION_HELP, TARGET_HELP, {"Decrement", "The decreasing value of awareness"})
    VIGIL_NODE_KEYWORDS("Know", "Detect", "Alert", "See", "Remove", "Less")
    void Describe(FieldVisitor& v) override
    {
        TInstructionPerceptionAwareness::Describe(v);
        v("m_Decrement", m_Decrement);
    }
    std::string Title() const override { return "Awareness on " + m_Perception.ToString() + " - " + m_Decrement.ToString(); }
    Task Run(ScriptArgs args) override;
};

// m_Perception tells, m_Target (a perception too; the player by default, like the other awareness
// instructions) listens.
class InstructionPerceptionAwarenessRelay : public Cloneable<InstructionPerceptionAwarenessRelay, TInstructionPerceptionAwareness>
{
public:
    // Gives its own help entries in place of the shared pair, because here the second setting must
    // lead to a perception too.
    VIGIL_NODE_INFO("Relay Awareness Knowledge", "Perception/Awareness/Relay Awareness Knowledge",
                    "Relays the Awareness knowledge of a game object to another Perception agent")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component that transmits its Awareness knowledge"},
                          {"Target", "The Perception component that receives the Awareness knowledge"})
    VIGIL_NODE_KEYWORDS("Know", "Detect", "Alert", "See", "Communicate", "Shout", "Tell", "Inform", "Transmit", "Propagate")
    std::string Title() const override { return "Relay Awareness " + m_Perception.ToString() + " -> " + m_Target.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Not derived from the awareness base class: its second field is m_Track, so it has its own
// constructor and a Describe that lists both fields.
class InstructionPerceptionTrack : public Cloneable<InstructionPerceptionTrack, InstructionNode>
{
public:
    ObjectSource m_Perception;
    // The run asks only that this object is not null; it needs no perception of its own.
    ObjectSource m_Track;

    InstructionPerceptionTrack();
    VIGIL_NODE_INFO("Track Awareness", "Perception/Track Awareness", "Starts tracking a game object in order to become aware of it")
    VIGIL_NODE_KEYWORDS("Perceive", "Alert")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Track", m_Track);
    }
    std::string Title() const override { return m_Perception.ToString() + " track " + m_Track.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionPerceptionUntrack : public Cloneable<InstructionPerceptionUntrack, InstructionNode>
{
public:
    ObjectSource m_Perception;
    // To end a tracking, this must resolve to the same object the track instruction was given. A
    // source that yields another object by then passes that other one to Untrack.
    ObjectSource m_Untrack;

    InstructionPerceptionUntrack();
    VIGIL_NODE_INFO("Untrack Awareness", "Perception/Untrack Awareness", "Stops tracking a game object and forgets about it")
    VIGIL_NODE_KEYWORDS("Perceive", "Alert")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Untrack", m_Untrack);
    }
    std::string Title() const override { return m_Perception.ToString() + " untrack " + m_Untrack.ToString(); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil
