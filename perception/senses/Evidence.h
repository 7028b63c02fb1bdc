#pragma once
// Something an enemy can find out of place: a door left open, a moved crate, a light switched off.
// It is normal or tampered; scripts tamper and restore it. Perceptions notice a tampered piece by
// seeing it (sight scores it like a target), by hearing it (while tampered it can sound every frame)
// and by smelling it (it can give off scent at an interval). Noticing goes through the perception's
// memory, which knows each piece by its tag: several objects sharing a tag count as one piece.
#include "platform/scripting/BuiltinSources.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <string>
#include <vector>

namespace vigil
{

class Perception;

// What the designer sets on a piece of evidence; a copy copies all of it.
struct EvidenceSettings
{
    TextSource m_Tag = ConstantText("my-evidence-tag"); // read for each looker, so one object may show different tags to different enemies
    bool m_OnSight = true;
    bool m_EmitNoise = false;
    NumberSource m_NoiseRadius = ConstantNumber(5.0);
    NumberSource m_NoiseLevel = ConstantNumber(1.0);
    bool m_EmitScent = false;
    NumberSource m_ScentInterval = ConstantNumber(1.0); // seconds of scaled game time between scent emissions
    NumberSource m_ScentRadius = ConstantNumber(3.0);
    NumberSource m_ScentLevel = ConstantNumber(1.0);
    bool m_StartTampered = false;
};

class Evidence : public Component, public EvidenceSettings
{
public:

    Evidence();
    Evidence(const Evidence& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_Tag", m_Tag);
        v("m_OnSight", m_OnSight);
        v("m_EmitNoise", m_EmitNoise);
        v("m_NoiseRadius", m_NoiseRadius);
        v("m_NoiseLevel", m_NoiseLevel);
        v("m_EmitScent", m_EmitScent);
        v("m_ScentInterval", m_ScentInterval);
        v("m_ScentRadius", m_ScentRadius);
        v("m_ScentLevel", m_ScentLevel);
        v("m_StartTampered", m_StartTampered);
    }

    // The tag this evidence shows to `looker`.
    std::string GetTag(SceneObject* looker);
    // Tampered, and active and enabled.
    bool IsTampered() const { return m_IsTampered && IsActiveAndEnabled(); }
    // A change raises EventTamper (when becoming tampered) and then EventChange; the same state again
    // raises nothing. Perceptions are not told: they notice when they next perceive it.
    void SetTampered(bool tampered);

    bool SensorSee() const { return m_OnSight; }
    bool SensorHear() const { return m_EmitNoise; }
    bool SensorSmell() const { return m_EmitScent; }
    float LastTimeEmitScent() const { return m_LastTimeEmitScent; }

    Event<> EventChange;
    Event<> EventTamper;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void EmitNoise();
    void EmitScent();

    ScriptArgs m_Args;
    bool m_IsTampered = false;
    float m_LastTimeEmitScent = 0.0f; // scaled game seconds
    std::vector<Perception*> m_Perceptions; // reused search results
};

} // namespace vigil
