#pragma once
// Makes the light on its object count for the senses: sight reads how well lit a target is as the
// ambient level plus each Luminance light's contribution (LuminanceManager::LuminanceAt).
//
// Contribution of one light at a target T, the light at L facing F:
//   spot         0 outside half the spot angle or beyond the range along F; else
//                sqrt((1 - depth / range) * intensity * (1 - falloff)), where falloff grows from 0 at
//                half the inner angle by (angle - inner/2) / (outer/2)
//   point        0 at range or beyond; else sqrt((1 - distance / range) * intensity)
//   directional  the intensity, everywhere
// then a ray from the light to the target (for a directional light: from the target against F)
// meets the colliders in between: one without an Obstruction blocks the light (0), each obstruction
// subtracts its sight damping. The result is multiplied by m_Multiplier and is not clamped.
// Area and disc lights cannot be measured: the measurement fails.
#include "platform/scripting/BuiltinSources.h"
#include "platform/light/LightSource.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>

namespace vigil
{

// The outcome of measuring light: a value, or the reason it could not be measured.
struct LuminanceReading
{
    float value = 0.0f;
    const char* failure = nullptr; // a fixed message; null on success

    bool Ok() const { return failure == nullptr; }
};

// What the designer sets on a light that counts for the senses; a copy copies all of it.
struct LuminanceSettings
{
    NumberSource m_Multiplier = ConstantNumber(1.0); // read with target = the measured object
    std::int32_t m_LayerMask = -5;                   // layers whose colliders can block this light
};

class Luminance : public Component, public LuminanceSettings
{
public:
    bool Ticks() const override { return false; }
    // At most this many hits of one occlusion ray are examined.
    static constexpr int HITS = 32;
    // The occlusion ray stops this far short of the target.
    static constexpr float RAY_OFFSET = 0.005f;

    Luminance();
    Luminance(const Luminance& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_Multiplier", m_Multiplier);
        v("m_LayerMask", m_LayerMask);
    }

    // This light's contribution at `target`: 0 for no target, no light or a light that is off.
    LuminanceReading IntensityTo(SceneObject* target);
    // The same on a world nobody writes, from any thread, reading only: false when the reading
    // must be made in its place instead (a multiplier or an obstruction's damping that is not a
    // constant, or a light that cannot be measured).
    bool IntensityToConcurrently(const SceneObject& target, LuminanceReading& reading) const;

    LightSource* GetLight() const { return m_Light.Get(); }
    void SetLight(LightSource* light);
    const ScriptArgs& GetArgs() const { return m_Args; }
    void SetArgs(const ScriptArgs& args) { m_Args = args; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class LuminanceManager;

    // While enabled, a change of the light's reach settings refreshes its place in the manager.
    void Listen();
    void StopListening();

    // With `concurrent` only reads, and sets `deferred` where a setting is not a constant.
    LuminanceReading Contribution(SceneObject* target, bool concurrent, bool& deferred);
    // What lies between the light and the target takes away from `result`.
    float Occlude(float result, Vec3 origin, Vec3 direction, float distance, const SceneObject& target, bool excludeTarget,
                  bool concurrent, bool& deferred) const;

    Ref<LightSource> m_Light;
    ScriptArgs m_Args;
    EventConnection m_LightChange = 0;
    // Kept by the manager: where this light can reach, refreshed once a frame (see LuminanceManager).
    std::uint64_t m_Serial = 0; // registration order
    float m_Reach = 0.0f;       // world units from the light; used when m_Local
    bool m_Local = false;       // a spot or point light, reaching only m_Reach
    std::size_t m_Place = 0; // in the LuminanceManager's PlacedList
};

} // namespace vigil
