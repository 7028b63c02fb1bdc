#pragma once
// Value sources that read a perception's awareness of a target.
#include "perception/nodes/GetSceneObjectPerception.h"

namespace vigil
{

// The level of the target's tracker; 0 when anything is missing.
class GetDecimalAwareness : public Cloneable<GetDecimalAwareness, ValueKind<double>>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;

    GetDecimalAwareness();
    VIGIL_NODE_INFO("Awareness", "Perception/Awareness", "The awareness value of a game object from a Perception component")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
    }
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + "[" + m_Target.ToString() + "] Awareness"; }
};

// Whether the stage of the target's level is one of m_Stage; false when anything is missing.
class GetBoolAwarenessInStage : public Cloneable<GetBoolAwarenessInStage, ValueKind<bool>>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;
    AwareMask m_Stage = AwareMask::Aware;

    GetBoolAwarenessInStage();
    VIGIL_NODE_INFO("Awareness In Stage", "Perception/Awareness In Stage",
                    "Returns true if the Perception awareness of a target is in the specified stage")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
        v("m_Stage", m_Stage);
    }
    bool Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override
    {
        return m_Perception.ToString() + "[" + m_Target.ToString() + "] = " + AwareMaskNames(m_Stage);
    }
};

} // namespace vigil
