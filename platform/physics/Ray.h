#pragma once
// A half-line in world space, as screen rays and ray-cast nodes hand it to PhysicsQuery::Raycast.
#include "platform/math/Vec3.h"

namespace vigil
{

struct Ray
{
    Vec3 origin;
    Vec3 direction; // unit length when made by a camera; queries accept any non-zero length

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace vigil
