/*
 * The nodes store where to find their components, not the components themselves. Each constructor
 * sets up empty references, and each Run resolves them anew through EvidenceOf or PerceptionOf, so
 * one node can act on different objects from run to run.
 */
#pragma once
// Instructions with which graphs tamper, restore and pass on evidence. A missing evidence or
// perception makes a run do nothing; every one completes at once.
#include "perception/nodes/GetSceneObjectEvidence.h"
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scripting/Nodes.h"

namespace vigil
{

// Run calls SetTampered(true) whatever the current state, unlike the restoring node, which looks
// at the state first.
class InstructionPerceptionEvidenceTamper : public Cloneable<InstructionPerceptionEvidenceTamper, InstructionNode>
{
public:
    // May hold another kind of object source than the default. The component is looked up on
    // whatever object the source yields, and an object without an Evidence component counts as
    // missing.
    ObjectSource m_Evidence;

    InstructionPerceptionEvidenceTamper() : m_Evidence(GetSceneObjectEvidence::Create()) {}
    VIGIL_NODE_INFO("Tamper Evidence", "Perception/Evidence/Tamper Evidence", "Tampers the evidence so that other agents notice it")
    VIGIL_NODE_PARAMETERS({"Evidence", "The Evidence reference"})
    VIGIL_NODE_EXAMPLE("If a door is closed and the player opens it, the door can be considered as tampered and enemy "
                       "agents will be able to notice the change")
    VIGIL_NODE_KEYWORDS("Change", "Modify", "Manipulate", "Clue")
    void Describe(FieldVisitor& v) override { v("m_Evidence", m_Evidence); }
    std::string Title() const override { return "Tamper " + m_Evidence.ToString(); }
    Task Run(ScriptArgs args) override;
};

// Run acts on tampered evidence only, so running it twice in a row has the effect of running it
// once.
class InstructionPerceptionEvidenceRestore : public Cloneable<InstructionPerceptionEvidenceRestore, InstructionNode>
{
public:
    ObjectSource m_Evidence;

    InstructionPerceptionEvidenceRestore() : m_Evidence(GetSceneObjectEvidence::Create()) {}
    VIGIL_NODE_INFO("Restore Evidence", "Perception/Evidence/Restore Evidence",
                    "Restores the state of the evidence so that other agents do not notice it")
    VIGIL_NODE_PARAMETERS({"Evidence", "The Evidence reference"})
    VIGIL_NODE_KEYWORDS("Change", "Modify", "Manipulate", "Clue")
    void Describe(FieldVisitor& v) override { v("m_Evidence", m_Evidence); }
    std::string Title() const override { return "Restore " + m_Evidence.ToString(); }
    Task Run(ScriptArgs args) override;
};

// m_Source tells, m_Target listens.
class InstructionPerceptionEvidenceRelay : public Cloneable<InstructionPerceptionEvidenceRelay, InstructionNode>
{
public:
    ObjectSource m_Source;
    ObjectSource m_Target;

    // Each side gets a reference of its own, so picking one leaves the other empty. Until both
    // yield an object with a Perception, Run relays nothing.
    InstructionPerceptionEvidenceRelay() : m_Source(GetSceneObjectPerception::Create()), m_Target(GetSceneObjectPerception::Create()) {}
    VIGIL_NODE_INFO("Relay Evidence Knowledge", "Perception/Evidence/Relay Evidence Knowledge",
                    "Relays the Evidence knowledge of a Perception component to another")
    VIGIL_NODE_PARAMETERS({"Source", "The Perception component that transmits its Evidences"},
                          {"Target", "The Perception component that receives the Evidence knowledge"})
    VIGIL_NODE_KEYWORDS("Communicate", "Shout", "Tell", "Inform", "Transmit", "Propagate")
    void Describe(FieldVisitor& v) override
    {
        // The strings are the names a visitor receives. They are separate from the C++ members, so
        // renaming a member without its string keeps the visited name unchanged.
        v("m_Source", m_Source);
        v("m_Target", m_Target);
    }
    // The arrow points the way the knowledge travels, from the perception that tells to the one
    // that listens.
    std::string Title() const override { return "Relay Evidences " + m_Source.ToString() + " -> " + m_Target.ToString(); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil
