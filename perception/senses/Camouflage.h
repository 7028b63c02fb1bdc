#pragma once
// Lowers how well its object can be seen, wherever it stands: a dark cloak, a ghillie suit. Sight
// subtracts the damping from its score for this target before occlusion and light.
#include "platform/scripting/BuiltinSources.h"
#include "platform/scene/Component.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

// What the designer sets on a camouflage; a copy copies all of it.
struct CamouflageSettings
{
    NumberSource m_SightDamping = ConstantNumber(0.5);
};

class Camouflage final : public Component, public CamouflageSettings
{
public:
    bool Ticks() const override { return false; }

    Camouflage();
    Camouflage(const Camouflage& other);

    void Describe(FieldVisitor& v) override { v("m_SightDamping", m_SightDamping); }

    // The damping against one observer; 0 while not active and enabled. The setting is read with
    // self = this object and target = `observer`, so it may differ per observer.
    float GetSightDamp(SceneObject* observer);

protected:
    void OnCreate() override;

private:
    ScriptArgs m_Args;
};

} // namespace vigil
