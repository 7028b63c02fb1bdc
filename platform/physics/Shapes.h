#pragma once
// World-space collider shapes and the exact tests the queries run on them: where a ray enters a
// shape and how far a point lies from it. Every ray test takes a unit direction, so its distances
// are world units along the ray.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace vigil
{

struct BoxShape
{
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents; // non-negative, along the box's own axes
};

struct SphereShape
{
    Vec3 center;
    float radius = 0.0f;
};

// The points within `radius` of the segment from `start` to `end`.
struct CapsuleShape
{
    Vec3 start;
    Vec3 end;
    float radius = 0.0f;
};

struct Bounds
{
    Vec3 min;
    Vec3 max;
};

// Where a ray enters a shape.
struct RayEntry
{
    float distance = 0.0f;
    Vec3 normal; // unit, outward
};

// Each Enter* returns true when the ray from `origin` along `unitDirection` enters the shape at a
// distance in [0, maxDistance]. A ray whose origin lies inside the shape does not enter it (an origin
// on the surface heading inwards enters at distance 0).
bool EnterBox(const BoxShape& box, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry);
bool EnterSphere(const SphereShape& sphere, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry);
bool EnterCapsule(const CapsuleShape& capsule, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry);

// Distance from `point` to the shape, 0 when the point lies inside it.
float DistanceToBox(const BoxShape& box, Vec3 point);
float DistanceToSphere(const SphereShape& sphere, Vec3 point);
float DistanceToCapsule(const CapsuleShape& capsule, Vec3 point);
float DistanceToSegment(Vec3 start, Vec3 end, Vec3 point);
float DistanceToTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 point);

Bounds BoundsOf(const BoxShape& box);
Bounds BoundsOf(const SphereShape& sphere);
Bounds BoundsOf(const CapsuleShape& capsule);

} // namespace vigil
