#pragma once
// Pieces of the levels the benchmarks generate, drawn from the runtime's seeded generator so the
// same seed gives the same level: crates (every fourth one a bush that damps sight and noise) and
// lamps hanging over a square of the ground.
#include "perception/senses/Luminance.h"
#include "perception/senses/Obstruction.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <string>

namespace vigil::bench
{

inline float Uniform(Runtime& runtime, float lo, float hi) { return runtime.GetRandom().Range(lo, hi); }

// `count` boxes of 0.3 to 2 by 0.5 to 3 units over [0, size] on x and z.
inline void AddCrates(Runtime& runtime, int count, float size)
{
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("Crate" + std::to_string(i));
        o.SetPosition({Uniform(runtime, 0, size), Uniform(runtime, 0, 2), Uniform(runtime, 0, size)});
        const Vec3 extent{Uniform(runtime, 0.3f, 2), Uniform(runtime, 0.5f, 3), Uniform(runtime, 0.3f, 2)};
        o.AddConfiguredComponent<BoxCollider>([&](BoxCollider& b) { b.m_Size = extent; });
        if (i % 4 == 0)
            o.AddConfiguredComponent<Obstruction>([](Obstruction& ob) {
                ob.m_SightDamping = ConstantNumber(0.3);
                ob.m_NoiseDamping = ConstantNumber(0.2);
            });
    }
}

// `count` lamps 4 units up, pointing down, spot and point lights by turns; with `sun` the first is
// a dim directional light instead.
inline void AddLamps(Runtime& runtime, int count, float size, float range, float spotAngle, bool sun = false)
{
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("Lamp" + std::to_string(i));
        o.SetPosition({Uniform(runtime, 0, size), 4, Uniform(runtime, 0, size)});
        o.SetLocalEulerAngles({90, 0, 0});
        o.AddConfiguredComponent<LightSource>([&](LightSource& l) {
            l.m_Type = i % 2 == 0 ? LightType::Spot : LightType::Point;
            if (sun && i == 0)
            {
                l.m_Type = LightType::Directional;
                l.m_Intensity = 0.2f;
            }
            l.m_Range = range;
            l.m_SpotAngle = spotAngle;
        });
        o.AddComponent<Luminance>();
    }
}

} // namespace vigil::bench
