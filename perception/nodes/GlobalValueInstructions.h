#pragma once
// Instructions that set or animate the three global stimulus values: the global din, the ambient
// luminance and the scent dissipation. Each animates from the current value to its setting over
// m_Transition, as a tween owned by the manager's object under a fixed key, so a second animation
// of the same value cancels the first. The instruction waits for the tween when the transition
// asks it to; the tween outlives the graph that started it.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"
#include "platform/tween/TransitionOptions.h"

namespace vigil
{

class InstructionPerceptionGlobalDin : public Cloneable<InstructionPerceptionGlobalDin, InstructionNode>
{
public:
    static constexpr const char* KEY = "global-din";

    NumberSource m_Din;
    TransitionOptions m_Transition;

    InstructionPerceptionGlobalDin();
    VIGIL_NODE_INFO("Global Din", "Perception/Hear/Global Din", "Changes the Global ambient din value")
    VIGIL_NODE_PARAMETERS({"Din", "The new value for the ambient background noise"},
                          {"Transition", "A set of options that allow to change the value over time"})
    VIGIL_NODE_KEYWORDS("Sound", "Noise", "Ambient", "Aural", "Hear", "Deaf")
    void Describe(FieldVisitor& v) override
    {
        v("m_Din", m_Din);
        v("m_Transition", m_Transition);
    }
    std::string Title() const override { return "Global Din = " + m_Din.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionPerceptionAmbientLuminance : public Cloneable<InstructionPerceptionAmbientLuminance, InstructionNode>
{
public:
    static constexpr const char* KEY = "global-ambient-luminance";

    NumberSource m_Luminance;
    TransitionOptions m_Transition;

    InstructionPerceptionAmbientLuminance();
    VIGIL_NODE_INFO("Change Global Luminance", "Perception/See/Change Global Luminance",
                    "Changes the global ambient Luminance value")
    VIGIL_NODE_PARAMETERS({"Luminance", "The new value for the global ambient Luminance"},
                          {"Transition", "A set of options that allow to change the value over time"})
    VIGIL_NODE_KEYWORDS("Light", "Bright", "Dark", "Dim", "Night", "Sun")
    void Describe(FieldVisitor& v) override
    {
        v("m_Luminance", m_Luminance);
        v("m_Transition", m_Transition);
    }
    std::string Title() const override { return "Global Luminance = " + m_Luminance.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionPerceptionDissipation : public Cloneable<InstructionPerceptionDissipation, InstructionNode>
{
public:
    static constexpr const char* KEY = "dissipation";

    NumberSource m_Dissipation;
    TransitionOptions m_Transition;

    InstructionPerceptionDissipation();
    VIGIL_NODE_INFO("Set Dissipation", "Perception/Smell/Set Dissipation", "Changes the global ambient Dissipation value")
    VIGIL_NODE_PARAMETERS({"Dissipation", "The new dissipation value. Values over zero reduce the smell dispel duration"},
                          {"Transition", "A set of options that allow to change the value over time"})
    VIGIL_NODE_KEYWORDS("Odor", "Smell", "Scent", "Nose", "Wind")
    void Describe(FieldVisitor& v) override
    {
        v("m_Dissipation", m_Dissipation);
        v("m_Transition", m_Transition);
    }
    std::string Title() const override { return "Dissipation = " + m_Dissipation.ToString(); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil
