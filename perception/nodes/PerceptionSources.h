#pragma once
// Value sources that read what a perception knows: its awareness of a target, the evidence it last
// noticed and where it last saw a target. Each reading evaluates its settings anew; a missing
// perception, sensor, target or evidence gives the neutral value (false, 0, none, the zero vector,
// the empty text) and logs nothing.
#include "perception/nodes/GetSceneObjectEvidence.h"
#include "perception/nodes/GetSceneObjectPerception.h"

#include <string>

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

    static NumberSource Create() { return NumberSource::Make<GetDecimalAwareness>(); }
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
    VIGIL_NODE_KEYWORDS("Aware", "Alert", "Suspicious")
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

    static BoolSource Create() { return BoolSource::Make<GetBoolAwarenessInStage>(); }
};

// Whether the evidence on the object is tampered (and active); false without one.
class GetBoolEvidenceIsTampered : public Cloneable<GetBoolEvidenceIsTampered, ValueKind<bool>>
{
public:
    ObjectSource m_Evidence;

    GetBoolEvidenceIsTampered();
    VIGIL_NODE_INFO("Is Evidence Tampered", "Perception/Is Evidence Tampered",
                    "Returns true if the Evidence game object has been tampered")
    void Describe(FieldVisitor& v) override { v("m_Evidence", m_Evidence); }
    bool Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Evidence.ToString() + " Is Tampered"; }

    static BoolSource Create() { return BoolSource::Make<GetBoolEvidenceIsTampered>(); }
};

// The object of the evidence the perception noticed last; none before any.
class GetSceneObjectLastEvidence : public Cloneable<GetSceneObjectLastEvidence, ValueKind<SceneObject*>>
{
public:
    ObjectSource m_Perception;

    GetSceneObjectLastEvidence();
    VIGIL_NODE_INFO("Last Evidence Noticed", "Perception/Last Evidence Noticed",
                    "Returns the last Evidence game object noticed by a Perception component")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Last Evidence"; }

    static ObjectSource Create() { return ObjectSource::Make<GetSceneObjectLastEvidence>(); }
};

// Where the evidence the perception noticed last is now (world position); the zero vector before any.
class GetPositionLastEvidence : public Cloneable<GetPositionLastEvidence, ValueKind<Vec3>>
{
public:
    ObjectSource m_Perception;

    GetPositionLastEvidence();
    VIGIL_NODE_INFO("Last Evidence Noticed", "Perception/Last Evidence Noticed",
                    "Returns the position where a Perception saw the last Evidence")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    Vec3 Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Last Evidence"; }

    static PositionSource Create() { return PositionSource::Make<GetPositionLastEvidence>(); }
};

// The tag of the evidence the perception noticed last, read for the run's target; empty before any.
class GetStringLastEvidence : public Cloneable<GetStringLastEvidence, ValueKind<std::string>>
{
public:
    ObjectSource m_Perception;

    GetStringLastEvidence();
    VIGIL_NODE_INFO("Last Evidence Tag", "Perception/Last Evidence Tag",
                    "Returns the last Evidence tag noticed by a Perception component")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    std::string Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Last Evidence Tag"; }

    static TextSource Create() { return TextSource::Make<GetStringLastEvidence>(); }
};

// Where the perception's sight last saw the target; the zero vector for a target never seen.
class GetPositionLastSeen : public Cloneable<GetPositionLastSeen, ValueKind<Vec3>>
{
public:
    ObjectSource m_Perception;
    ObjectSource m_Target;

    GetPositionLastSeen();
    VIGIL_NODE_INFO("Last Seen Position", "Perception/Last Seen Position",
                    "Returns the position where a Perception saw last the targeted object")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
    }
    Vec3 Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Seen " + m_Target.ToString(); }

    static PositionSource Create() { return PositionSource::Make<GetPositionLastSeen>(); }
};

} // namespace vigil
