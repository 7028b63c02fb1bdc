#pragma once
// Makes an object with colliders partly transparent to the senses: a bush, a curtain, a glass pane.
// It says how much sight (and light), noise and scent passing through it lose. A collider without
// one blocks sight and light completely and lets noise and scent through untouched.
//
// Dampings are plain numbers on the 0 to 1 scale and are not clamped here; each caller applies them
// its own way (sight caps its total at 1, hearing, din and smell subtract the raw sum).
#include "platform/scripting/BuiltinSources.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>

namespace vigil
{

// What the designer sets on an obstruction; a copy copies all of it.
struct ObstructionSettings
{
    NumberSource m_SightDamping = ConstantNumber(1.0);
    NumberSource m_NoiseDamping = ConstantNumber(1.0);
    NumberSource m_ScentDamping = ConstantNumber(1.0);
};

class Obstruction final : public Component, public ObstructionSettings
{
public:
    bool Ticks() const override { return false; }
    // At most this many hits of one path ray are examined.
    static constexpr int HITS = 32;
    // Path rays stop this far short of the receiver, so the receiver's own surface is not crossed.
    static constexpr float RAY_OFFSET = 0.005f;

    Obstruction();
    Obstruction(const Obstruction& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_SightDamping", m_SightDamping);
        v("m_NoiseDamping", m_NoiseDamping);
        v("m_ScentDamping", m_ScentDamping);
    }

    // This object's damping for an observer or receiver; 0 while not active and enabled. The
    // settings are read with self = this object and target = `target`.
    float GetSightDamp(SceneObject* target);
    float GetNoiseDamp(SceneObject* target);
    float GetScentDamp(SceneObject* target);

    // The summed damping of the obstructions between `position` and `receiver`, triggers included.
    // Every collider the ray enters counts once; colliders without an Obstruction add nothing.
    static float GetNoiseDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask);
    static float GetScentDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask);

protected:
    void OnEnable() override;

private:
    float Damp(const NumberSource& damping, SceneObject* target);
    static float PathDamp(Vec3 position, SceneObject* receiver, std::uint32_t layerMask,
                          float (Obstruction::*instanceDamp)(SceneObject*));

    ScriptArgs m_Args;
};

} // namespace vigil
