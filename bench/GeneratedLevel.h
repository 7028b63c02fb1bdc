#pragma once
// Pieces of the levels the benchmarks generate, drawn from the runtime's seeded generator so the
// same seed gives the same level: crates (every fourth one a bush that damps sight and noise) and
// lamps hanging over a square of the ground, dins, and guards standing or walking patrols.
#include "Patrol.h"

#include "perception/core/Perception.h"
#include "perception/senses/Din.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorSee.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <cmath>
#include <string>
#include <vector>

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
            l.SetType(i % 2 == 0 ? LightType::Spot : LightType::Point);
            if (sun && i == 0)
            {
                l.SetType(LightType::Directional);
                l.m_Intensity = 0.2f;
            }
            l.SetRange(range);
            l.SetSpotAngle(spotAngle);
        });
        o.AddComponent<Luminance>();
    }
}

// `count` guards with the standard senses in groups of four at the corners of a square of
// 2 × `half` units, each group somewhere within [margin, size - margin], each guard facing a random
// way; with `bodies` each has a body collider. Each guard tracks `player` (when given) and the
// other three of its group.
inline std::vector<Perception*> AddGuardGroups(Runtime& runtime, int count, float size, float margin, float half,
                                               bool bodies, SceneObject* player)
{
    std::vector<Perception*> guards;
    for (int g = 0; g < count; g += 4)
    {
        const Vec3 centre{Uniform(runtime, margin, size - margin), 0, Uniform(runtime, margin, size - margin)};
        for (int k = 0; k < 4 && g + k < count; ++k)
        {
            SceneObject& o = runtime.GetScene().CreateObject("Guard" + std::to_string(g + k));
            o.SetPosition(centre + Vec3(k % 2 == 0 ? -half : half, 0, k < 2 ? -half : half));
            o.SetLocalEulerAngles({0, Uniform(runtime, 0, 360), 0});
            if (bodies)
                o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) {
                    b.m_Size = {0.6f, 1.8f, 0.6f};
                    b.m_Center = {0, 0.9f, 0};
                });
            guards.push_back(&o.AddComponent<Perception>());
        }
    }
    for (std::size_t g = 0; g < guards.size(); ++g)
    {
        if (player != nullptr)
            guards[g]->Track(player);
        const std::size_t group = g - g % 4;
        for (std::size_t k = group; k < group + 4 && k < guards.size(); ++k)
            if (k != g)
                guards[g]->Track(&guards[k]->GetObject());
    }
    return guards;
}

// `count` lamps like the demo's yard lamp over [0, size] on x and z: spot lights 5 units up
// pointing down, range 8, 100° wide with a 70° core, intensity 1.2. On the ground each gives a disc
// about 6 units in radius (112 square units) where the light is at least 0.56.
inline void AddYardLamps(Runtime& runtime, int count, float size)
{
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("YardLamp" + std::to_string(i));
        o.SetPosition({Uniform(runtime, 0, size), 5, Uniform(runtime, 0, size)});
        o.SetLocalEulerAngles({90, 0, 0});
        o.AddConfiguredComponent<LightSource>([](LightSource& l) {
            l.SetType(LightType::Spot);
            l.SetRange(8);
            l.SetSpotAngle(100);
            l.SetInnerSpotAngle(70);
            l.m_Intensity = 1.2f;
        });
        o.AddComponent<Luminance>();
    }
}

// `count` dins of `radius` over [0, size] on x and z.
inline void AddDins(Runtime& runtime, int count, float size, float radius)
{
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("Din" + std::to_string(i));
        o.SetPosition({Uniform(runtime, 0, size), 0, Uniform(runtime, 0, size)});
        o.AddConfiguredComponent<Din>([&](Din& d) { d.m_Radius = radius; });
    }
}

// A character's body as the demo level gives it: a PhysicsBody with a box of 0.5 by 1.8 by 0.5
// standing on the object's pivot.
inline void AddBody(SceneObject& o)
{
    o.AddComponent<PhysicsBody>();
    o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) {
        b.m_Size = {0.5f, 1.8f, 0.5f};
        b.m_Center = {0, 0.9f, 0};
    });
}

// `count` patrolling guards in groups of four at the corners of a square of 2 × `half` units, each
// group somewhere within [margin, size - margin] and walking, in step, back and forth along a leg
// of `leg` units in a random direction that stays inside the level. Each guard has a body, an Actor
// walking at `speed`, and the standard senses with the eye 1 unit up (the demo's watchman); it
// tracks `player` and the other three of its group.
inline std::vector<Perception*> AddPatrolGroups(Runtime& runtime, int count, float size, float margin, float half,
                                                float leg, float speed, SceneObject& player)
{
    std::vector<Perception*> guards;
    for (int g = 0; g < count; g += 4)
    {
        const Vec3 centre{Uniform(runtime, margin, size - margin), 0, Uniform(runtime, margin, size - margin)};
        const float heading = Uniform(runtime, 0, 6.2831853f);
        Vec3 step{leg * std::cos(heading), 0, leg * std::sin(heading)};
        const Vec3 end = centre + step;
        if (end.x < margin || end.x > size - margin)
            step.x = -step.x;
        if (end.z < margin || end.z > size - margin)
            step.z = -step.z;
        for (int k = 0; k < 4 && g + k < count; ++k)
        {
            SceneObject& o = runtime.GetScene().CreateObject("Guard" + std::to_string(g + k));
            o.SetPosition(centre + Vec3(k % 2 == 0 ? -half : half, 0, k < 2 ? -half : half));
            o.SetLocalEulerAngles({0, Uniform(runtime, 0, 360), 0});
            AddBody(o);
            o.AddConfiguredComponent<Actor>([&](Actor& a) { a.m_Speed = speed; });
            Perception& perception = o.AddComponent<Perception>();
            if (auto* see = perception.GetSensor<SensorSee>())
                see->m_OffsetPosition = {0, 1, 0};
            Patrol& patrol = o.AddComponent<Patrol>();
            patrol.m_From = o.GetPosition();
            patrol.m_To = o.GetPosition() + step;
            patrol.Start();
            guards.push_back(&perception);
        }
    }
    for (std::size_t g = 0; g < guards.size(); ++g)
    {
        guards[g]->Track(&player);
        const std::size_t group = g - g % 4;
        for (std::size_t k = group; k < group + 4 && k < guards.size(); ++k)
            if (k != g)
                guards[g]->Track(&guards[k]->GetObject());
    }
    return guards;
}

} // namespace vigil::bench
