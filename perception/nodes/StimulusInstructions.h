#pragma once
// Instructions that put stimuli into the world for the senses to pick up: noises and scent.
#include "perception/core/Perception.h"
#include "platform/scripting/Nodes.h"

#include <vector>

namespace vigil
{

// A noise at a point: every enabled perception within the radius that has an enabled hearing
// sensor is offered it at full intensity. Completes at once; whether anyone heard is not checked.
class InstructionPerceptionEmitNoise : public Cloneable<InstructionPerceptionEmitNoise, InstructionNode>
{
public:
    PositionSource m_Position;
    NumberSource m_Radius;
    TextSource m_Tag;
    NumberSource m_Intensity;

    InstructionPerceptionEmitNoise();
    // A copy takes the settings; the search list is its own.
    InstructionPerceptionEmitNoise(const InstructionPerceptionEmitNoise& other);
    VIGIL_NODE_INFO("Emit Noise", "Perception/Hear/Emit Noise", "Emits a Noise Stimulus that other Perception components can process")
    VIGIL_NODE_PARAMETERS({"Position", "The center of the noise emitted"}, {"Radius", "The radius of the noise emitted"},
                          {"Tag", "The name identifier of the noise"},
                          {"Intensity", "The strength value used for the noise emitted"})
    VIGIL_NODE_KEYWORDS("Sound", "Noise", "Distract", "Alert", "Aural", "Hear")
    void Describe(FieldVisitor& v) override
    {
        v("m_Position", m_Position);
        v("m_Radius", m_Radius);
        v("m_Tag", m_Tag);
        v("m_Intensity", m_Intensity);
    }
    std::string Title() const override { return "Noise " + m_Tag.ToString() + " of " + m_Intensity.ToString(); }
    Task Run(ScriptArgs args) override;

private:
    std::vector<Perception*> m_ListPerceptions; // reused search results
};

// Drops a scent marker at the source's position, on the source's trail of that tag. Completes at
// once; a missing source drops nothing.
class InstructionPerceptionEmitScent : public Cloneable<InstructionPerceptionEmitScent, InstructionNode>
{
public:
    ObjectSource m_Source;
    TextSource m_Tag;
    NumberSource m_Duration; // seconds the marker takes to fade out
    NumberSource m_Intensity;

    InstructionPerceptionEmitScent();
    VIGIL_NODE_INFO("Emit Scent", "Perception/Smell/Emit Scent", "Emits a Scent Stimulus that other Perception components can process")
    VIGIL_NODE_PARAMETERS({"Source", "The game object emitting the scent"},
                          {"Dispel Duration", "The seconds it takes for the odor to fade out"},
                          {"Tag", "The name identifier of the noise"},
                          {"Intensity", "The strength value used for the noise emitted"})
    VIGIL_NODE_KEYWORDS("Odor", "Smell", "Distract", "Alert", "Diffuse", "Dispel")
    void Describe(FieldVisitor& v) override
    {
        v("m_Source", m_Source);
        v("m_Tag", m_Tag);
        v("m_Duration", m_Duration);
        v("m_Intensity", m_Intensity);
    }
    std::string Title() const override { return "Scent " + m_Tag.ToString() + " of " + m_Intensity.ToString(); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil
