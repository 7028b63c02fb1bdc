#pragma once
// The box colliders of a level as bare Embree triangles, and recorded rays answered with Embree's
// own queries: the yardstick for what the physics world and the senses add on top of the rays.
//
// What a sense needs from an all-hits ray is whether a plain solid stands in the way (anything but
// the bodies at the ray's two ends: the eye's own and the target's), and, when none does, which
// obstructions it crosses (their dampings add up). So the level goes into Embree in three parts:
//  - solids: boxes without an Obstruction on objects that are not characters, one geometry;
//  - bodies: boxes of characters (objects with a Perception or an Actor), one geometry whose
//    occlusion filter passes over the bodies the ray starts or ends in;
//  - obstructions: boxes with an Obstruction, in a scene of their own, whose filter counts each box
//    the ray enters and lets it go on.
// An all-hits ray is rtcOccluded1 on solids and bodies, then, when nothing blocks it and the level
// has obstructions, rtcIntersect1 on those; an any-hit ray (sight asks RaycastAny first) is answered
// the same way. A nearest-hit ray is rtcIntersect1 on both scenes.
// Everything is built once with RTC_BUILD_QUALITY_HIGH: the bare scene stands for a still level.
//
// Which bodies a ray starts or ends in is found once, before any timing (a sense knows its own
// body and its target's for free). Embree's triangles are two-sided, so a ray that starts inside a
// solid box is blocked by its far side, where the physics world does not report that box: such
// rays show up as mismatches. The bare scene has no triggers and no layers other than the ones
// every ray's mask takes; Build and SetRays refuse levels and rays that need them.
#include "RayRecorder.h"

#include "platform/math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Embree's handles, without its header in every benchmark.
struct RTCDeviceTy;
struct RTCSceneTy;

namespace vigil
{
class Collider;
class PhysicsQuery;
class Runtime;
} // namespace vigil

namespace vigil::bench
{

class BareEmbreeScene
{
public:
    // Boxes a ray may start or end in, at most.
    static constexpr int MAX_ENDS = 4;

    BareEmbreeScene();
    ~BareEmbreeScene();
    BareEmbreeScene(const BareEmbreeScene&) = delete;
    BareEmbreeScene& operator=(const BareEmbreeScene&) = delete;

    // Reads every enabled collider of the runtime's scene; false with `error` for a level the bare
    // scene cannot stand for (shapes other than boxes, triggers, Embree failing).
    bool Build(Runtime& runtime, std::string& error);
    // Takes the rays to cast and finds, through the runtime's physics, the bodies each one starts
    // and ends in.
    bool SetRays(Runtime& runtime, const std::vector<RayRecorder::Ray>& rays, std::string& error);

    // Casts every ray once. The sum of the answers (blocked or hit counts 1, each obstruction
    // crossed 2) keeps the work from being optimised away.
    long CastAll() const;
    // The rays whose bare answer differs from `world`'s (blocked or not, the obstructions crossed
    // when not blocked; hit or not for a nearest-hit ray).
    std::size_t CountMismatches(PhysicsQuery& world) const;

    std::size_t Rays() const { return m_Rays.size(); }

    // The question sight puts to RaycastAny, for the physics world's side of a recorded ray: a
    // collider stops the ray unless it is one of the bodies at the ray's ends, carries an
    // Obstruction, or is a trigger; whether an obstruction was met is noted.
    struct RayFilter
    {
        const Collider* const* ends;
        int endCount;
        bool sawObstruction;
        static bool Solid(void* context, const Collider& collider);
    };
    // For ray `ray` of those given to SetRays, in their order.
    RayFilter RayFilterOf(std::size_t ray) const;
    std::size_t Boxes() const { return m_BoxCount; }

    // One geometry's boxes, their world triangles and each triangle's outward normal.
    struct Part
    {
        std::vector<float> vertices; // x, y, z per corner, 8 corners a box
        std::vector<unsigned> indices; // 3 a triangle, 12 triangles a box
        std::vector<Vec3> normals;   // per triangle
        std::vector<const Collider*> colliders; // per box
    };

private:
    struct Ray
    {
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        RayRecorder::Kind kind;
        int endCount;
        std::uint32_t ends[MAX_ENDS];          // boxes of the bodies part
        const Collider* endColliders[MAX_ENDS]; // the same, for the physics world's answer
        std::uint32_t mask;
        TriggerQuery triggers;
    };
    struct Answer
    {
        bool blocked = false;
        int crossed = 0;
    };
    Answer CastAllHits(const Ray& ray) const;
    bool CastNearest(const Ray& ray) const;
    Answer WorldAnswer(PhysicsQuery& world, const Ray& ray) const;
    RayFilter RayFilterOf(const Ray& ray) const;

    RTCDeviceTy* m_Device = nullptr;
    RTCSceneTy* m_Solids = nullptr;       // solids and bodies
    RTCSceneTy* m_Obstructions = nullptr;
    Part m_Parts[3];                      // solids, bodies, obstructions
    std::unordered_map<const Collider*, std::uint32_t> m_BodyBox; // character colliders -> box
    std::uint32_t m_Layers = 0;           // the layer bits of every box
    std::size_t m_BoxCount = 0;
    std::vector<Ray> m_Rays;
};

} // namespace vigil::bench
