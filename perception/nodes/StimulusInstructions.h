#pragma once
// Instructions that put stimuli into the world for the senses to pick up.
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

} // namespace vigil
