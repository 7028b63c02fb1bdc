/*
 * Gives script graphs questions with a yes or no answer about what a perception has noticed or
 * could notice now. A node stores only its configured inputs: sources, to be resolved with the
 * ScriptArgs handed to Check, and a comparison or stage mask where a value must be tested. No node
 * has run-time state, so nothing is remembered from one Check to the next. Describe hands the
 * inputs to a visitor by name, and Summary puts them into words. Seven nodes start from a
 * perception; those for tampered evidence and light take only the object they ask about.
 */
#pragma once
// Conditions with which graphs test perception: awareness level and stage, tampered evidence, what
// could be heard, smelled and seen, and the light at an object. A missing perception, sensor, target
// or tracker answers false; nothing is logged.
#include "perception/core/AwareStage.h"
#include "perception/nodes/GetSceneObjectEvidence.h"
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scripting/Matches.h"
#include "platform/scripting/Nodes.h"

#include <string>

namespace vigil
{

// Tests the awareness level that a perception holds for one target, as a number;
// ConditionPerceptionAwareStage tests the stage instead. The first argument of Cloneable must be
// the class itself, so a node made by copying this declaration has to change the name there too.
class ConditionPerceptionAwareness : public Cloneable<ConditionPerceptionAwareness, ConditionNode>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;
    NumberComparison m_Value;

    ConditionPerceptionAwareness();
    VIGIL_NODE_INFO("Compare Awareness", "Perception/Compare Awareness", "Compares the Awareness value with another value")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Target", "The Game Object checked"},
                          {"Value", "The comparison to the Awareness value"})
    VIGIL_NODE_KEYWORDS("Awareness", "Track", "See", "Alert", "Suspicious", "Aware")
    void Describe(FieldVisitor& v) override
    {
        // The strings equal the member names, and their order is that of VIGIL_NODE_PARAMETERS. A
        // new input needs an entry in both, since a visitor reaches just the fields passed to it
        // here.
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
        v("m_Value", m_Value);
    }
    std::string Summary() const override;
    // Both sources depend on args, so the same node can give different answers to triggers with a
    // different self or target. A false may mean a missing object as well as a failed comparison,
    // which matters to a graph that negates the result.
    bool Check(const ScriptArgs& args) const override;
};

// Tests the stage of one target against a set of stages; being in one of them is enough.
class ConditionPerceptionAwareStage : public Cloneable<ConditionPerceptionAwareStage, ConditionNode>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;
    // Stages are separate bits (None 1, Suspicious 2, Alert 4, Aware 8), so a mask can hold
    // several. Suspicious with Alert makes 6: a target at Alert is in it (6 & 4 is 4), one at
    // Aware is not (6 & 8 is 0). None has a bit of its own and must be chosen like the others.
    AwareMask m_Stage = AwareMask::Alert;

    ConditionPerceptionAwareStage();
    VIGIL_NODE_INFO("In Awareness Stage", "Perception/In Awareness Stage",
                    "Returns true if the awareness of a target is in any of the specified stages")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Target", "The Game Object checked"},
                          {"Stage", "The stage(s) to check"})
    VIGIL_NODE_KEYWORDS("Awareness", "Track", "See", "Alert", "Suspicious", "Aware")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
        v("m_Stage", m_Stage);
    }
    std::string Summary() const override;
    bool Check(const ScriptArgs& args) const override;
};

// Takes no perception, because being tampered is a state of the evidence itself and does not
// depend on who looks. It asks for the state at the time of the Check;
// EventPerceptionEvidenceTamper reacts to the changes.
class ConditionPerceptionIsEvidenceTampered : public Cloneable<ConditionPerceptionIsEvidenceTampered, ConditionNode>
{
public:
    ObjectSource m_Evidence;

    ConditionPerceptionIsEvidenceTampered();
    VIGIL_NODE_INFO("Is Evidence Tampered", "Perception/Evidence/Is Evidence Tampered",
                    "Determines whether an Evidence game object has been tampered or not")
    VIGIL_NODE_PARAMETERS({"Evidence", "The Evidence component"})
    VIGIL_NODE_KEYWORDS("Notice", "Change", "Tamper", "Modify", "Fiddle")
    void Describe(FieldVisitor& v) override { v("m_Evidence", m_Evidence); }
    // No ScriptArgs are at hand here, so the text describes the source as configured and not the
    // object that a run would find.
    std::string Summary() const override { return m_Evidence.ToString() + " is Tampered"; }
    bool Check(const ScriptArgs& args) const override;
};

// Whether a noise of that intensity at that position would be heard now (obstruction from the
// position, din, intensity window). Hearing ignores a noise's radius, so distance is not tested.
class ConditionCanHearNoise : public Cloneable<ConditionCanHearNoise, ConditionNode>
{
public:
    // The noise is made up from the inputs below and need not exist in the scene.
    // ConditionHearsNoiseTag is the node for noises that reached the sensor.
    ObjectSource m_Perception;
    PositionSource m_Position;
    NumberSource m_Radius;    // world units
    NumberSource m_Intensity; // 0 to 1

    ConditionCanHearNoise();
    VIGIL_NODE_INFO("Can Hear Noise", "Perception/Hear/Can Hear Noise",
                    "Checks whether the Perception component can hear a new Noise stimulus")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Position", "The position of the Noise stimulus"},
                          {"Radius", "The radius of the Noise stimulus"},
                          {"Intensity", "The intensity of the Noise stimulus"})
    VIGIL_NODE_KEYWORDS("Sound", "Noise", "Bell", "Intensity", "Stimulus")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Position", m_Position);
        v("m_Radius", m_Radius);
        v("m_Intensity", m_Intensity);
    }
    std::string Summary() const override { return m_Perception.ToString() + " hear Noise at " + m_Position.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// Compares the remembered, fading intensity of a noise tag, heard or drowned.
class ConditionHearsNoiseTag : public Cloneable<ConditionHearsNoiseTag, ConditionNode>
{
public:
    ObjectSource m_Perception;
    // A single tag, in contrast to EventPerceptionOnHear, whose TextMatch can also be set to
    // accept any.
    TextSource m_NoiseTag;
    // The intensity fades, so the answer can change through time alone, with no new noise. As
    // drowned noises count too, the comparison can hold for a tag for which EventPerceptionOnHear
    // did not fire.
    NumberComparison m_Value;

    ConditionHearsNoiseTag();
    VIGIL_NODE_INFO("Hears Noise Tag", "Perception/Hear/Hears Noise Tag",
                    "Checks whether the Perception component is hearing a Noise Tag")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Noise Tag", "The Noise Tag to check"},
                          {"Value", "The comparison to the noise value"})
    VIGIL_NODE_KEYWORDS("Sound", "Noise", "Tag", "Bell", "Intensity")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_NoiseTag", m_NoiseTag);
        v("m_Value", m_Value);
    }
    std::string Summary() const override;
    bool Check(const ScriptArgs& args) const override;
};

// Asks about sight at the time of the Check, where EventPerceptionOnSee waits for the sight sensor
// to report a target.
class ConditionPerceptionCanSee : public Cloneable<ConditionPerceptionCanSee, ConditionNode>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;

    ConditionPerceptionCanSee();
    VIGIL_NODE_INFO("Can See", "Perception/See/Can See", "Returns true if object can be seen by the Perception component")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Target", "The Game Object checked"})
    VIGIL_NODE_KEYWORDS("See", "Sight", "Vision", "Detect")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
    }
    std::string Summary() const override { return m_Perception.ToString() + " can see " + m_Target.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// Compares the light at an object; false when the light there cannot be measured.
class ConditionPerceptionLuminance : public Cloneable<ConditionPerceptionLuminance, ConditionNode>
{
public:
    // The only object involved: no perception is among the inputs, so the answer cannot depend on
    // which agent is looking.
    ObjectSource m_Target;
    // Not reached by a failed measurement, which answers false whatever the comparison is. "Less
    // than 0.2" is therefore false for an object whose light is unknown, and that false does not
    // mean the object is well lit.
    NumberComparison m_Value;

    ConditionPerceptionLuminance();
    VIGIL_NODE_INFO("Compare Luminance At", "Perception/See/Compare Luminance At",
                    "Compares the Luminance value with another value")
    VIGIL_NODE_PARAMETERS({"Target", "The object reference that checks its Luminance"},
                          {"Value", "The comparison to the Luminance value"})
    VIGIL_NODE_KEYWORDS("Light", "Dim", "Lit", "Expose", "Sun")
    void Describe(FieldVisitor& v) override
    {
        v("m_Target", m_Target);
        v("m_Value", m_Value);
    }
    std::string Summary() const override { return m_Target.ToString() + " Luminance " + m_Value.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// Whether a scent at that position, of that reach and strength, would be smelled now; unlike
// hearing, smelling a stimulus tests the distance to it.
class ConditionCanSmellScent : public Cloneable<ConditionCanSmellScent, ConditionNode>
{
public:
    // As in ConditionCanHearNoise, the stimulus is described by the inputs and need not exist.
    // Here m_Radius takes part in the answer, so moving m_Position away from the perception can
    // turn it false.
    ObjectSource m_Perception;
    PositionSource m_Position;
    NumberSource m_Radius;    // world units
    NumberSource m_Intensity; // 0 to 1

    ConditionCanSmellScent();
    VIGIL_NODE_INFO("Can Smell Scent", "Perception/Smell/Can Smell Scent",
                    "Checks whether the Perception component can smell a new Scent stimulus")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Position", "The position of the Scent stimulus"},
                          {"Radius", "The radius of the Scent stimulus"},
                          {"Intensity", "The intensity of the Scent stimulus"})
    VIGIL_NODE_KEYWORDS("Aroma", "Scent", "Smell", "Sniff", "Nose", "Trace")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Position", m_Position);
        v("m_Radius", m_Radius);
        v("m_Intensity", m_Intensity);
    }
    std::string Summary() const override { return m_Perception.ToString() + " smell Scent at " + m_Position.ToString(); }
    bool Check(const ScriptArgs& args) const override;
};

// Compares the score of a scent tag's trace (0 without one).
class ConditionSmellsScentTag : public Cloneable<ConditionSmellsScentTag, ConditionNode>
{
public:
    ObjectSource m_Perception;
    TextSource m_ScentTag;
    // A tag without a trace is compared as 0 and not refused: "less than 0.5" then holds, while
    // "greater than 0" does not. A missing perception or sensor is different and answers false for
    // both.
    NumberComparison m_Value;

    ConditionSmellsScentTag();
    VIGIL_NODE_INFO("Smells Scent Tag", "Perception/Smell/Smells Scent Tag",
                    "Checks whether the Perception component is smelling a Scent Tag")
    VIGIL_NODE_PARAMETERS({"Perception", "The Perception component"}, {"Scent Tag", "The Scent Tag to check"},
                          {"Value", "The comparison to the scent value"})
    VIGIL_NODE_KEYWORDS("Aroma", "Scent", "Smell", "Sniff", "Nose", "Trace")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_ScentTag", m_ScentTag);
        v("m_Value", m_Value);
    }
    std::string Summary() const override;
    bool Check(const ScriptArgs& args) const override;
};

} // namespace vigil
