/*
 * Solves each ray and distance test in closed form, with no iteration and no state kept between
 * calls. Boxes are tested in their own frame, where they become axis-aligned; spheres and capsules
 * share EnterBall, and capsules lean on DistanceToSegment for what lies inside. The ray tests
 * write the entry only when they return true, so a caller must not read it after a miss. The box,
 * sphere and capsule bounds are worked out from the same shapes in world axes.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vigil
{

namespace
{
constexpr float INF = std::numeric_limits<float>::infinity();

float Component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vec3 Axis(int axis, float sign)
{
    return {axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
}

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Entry into the ball, assuming the origin lies outside it. The discriminant is taken from the
// ray's miss distance rather than from |m|^2 - r^2, which loses the small sphere to rounding when
// the ray starts far away.
bool EnterBall(Vec3 center, float radius, Vec3 origin, Vec3 dir, float& t)
{
    // Needs dir of unit length: b is then the signed distance along the ray from the ball's
    // nearest approach, negative while that point is still ahead.
    const Vec3 m = origin - center;
    const float b = Vec3::Dot(m, dir);
    if (b > 0.0f)
        return false; // heading away
    const Vec3 closest = m - dir * b;
    const float disc = radius * radius - closest.SqrMagnitude();
    if (disc < 0.0f)
        return false;
    // The half chord is taken back from the nearest approach: a ball of radius 1 whose centre is 5
    // ahead gives b = -5, disc = 1 and t = 4. The clamp absorbs rounding that would put an origin
    // on the surface slightly past its entry.
    t = std::max(-b - std::sqrt(disc), 0.0f);
    return true;
}
} // namespace

// Cuts the ray against the three pairs of faces: it is inside the box from the latest entry
// (tNear) to the earliest exit (tFar). With half extents of 1, an origin at x = -5 heading along
// +x enters at 4, leaves at 6 and gets the normal -x.
bool EnterBox(const BoxShape& box, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry)
{
    // Rotation keeps lengths, so distances found in the box's frame are also world distances.
    const Vec3 o = box.rotation.InverseRotate(origin - box.center);
    const Vec3 d = box.rotation.InverseRotate(unitDirection);
    float tNear = -INF;
    float tFar = INF;
    int nearAxis = -1;
    float nearSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float h = Component(box.halfExtents, axis);
        const float oi = Component(o, axis);
        const float di = Component(d, axis);
        // A ray parallel to these faces never crosses them: it either runs between them all the
        // way or misses the box. Dividing by di here would give infinities or NaN.
        if (di == 0.0f)
        {
            if (oi < -h || oi > h)
                return false;
            continue;
        }
        const float inv = 1.0f / di;
        float t0 = (-h - oi) * inv;
        float t1 = (h - oi) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        // The strict comparison settles a ray through an edge or corner: on equal distances the
        // earlier axis keeps the normal.
        if (t0 > tNear)
        {
            tNear = t0;
            nearAxis = axis;
            // The face entered looks against the ray, hence the sign opposite to di.
            nearSign = di > 0.0f ? -1.0f : 1.0f;
        }
        tFar = std::min(tFar, t1);
    }
    // A negative tNear means the origin is already between all the faces or the box lies behind;
    // neither counts as an entry. nearAxis stays -1 only for a zero direction.
    if (nearAxis < 0 || tNear > tFar || tNear < 0.0f || tNear > maxDistance)
        return false;
    entry.distance = tNear;
    entry.normal = box.rotation * Axis(nearAxis, nearSign);
    return true;
}

bool EnterSphere(const SphereShape& sphere, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry)
{
    // Strictly less, so an origin exactly on the surface goes on to EnterBall, which assumes it is
    // not given one inside.
    if ((origin - sphere.center).SqrMagnitude() < sphere.radius * sphere.radius)
        return false;
    float t = 0.0f;
    if (!EnterBall(sphere.center, sphere.radius, origin, unitDirection, t) || t > maxDistance)
        return false;
    entry.distance = t;
    const Vec3 n = (origin + unitDirection * t - sphere.center).Normalized();
    // With a zero radius the hit point is the centre itself and has no outward direction; the
    // normal then faces back along the ray.
    entry.normal = n != Vec3::Zero() ? n : -unitDirection;
    return true;
}

bool EnterCapsule(const CapsuleShape& capsule, Vec3 origin, Vec3 unitDirection, float maxDistance, RayEntry& entry)
{
    const float r = capsule.radius;
    // This rules out an origin inside either end ball too, which the EnterBall calls below rely
    // on.
    if (DistanceToSegment(capsule.start, capsule.end, origin) < r)
        return false;
    // The capsule is the union of two balls and the cylinder between them; from outside, the ray
    // enters it where it first enters one of the three.
    float best = INF;
    Vec3 bestNormal;
    // Keeps the nearest candidate; its normal points from the given point on the capsule's segment
    // to the hit.
    const auto consider = [&](float t, Vec3 axisPoint) {
        if (t < best)
        {
            best = t;
            const Vec3 n = (origin + unitDirection * t - axisPoint).Normalized();
            bestNormal = n != Vec3::Zero() ? n : -unitDirection;
        }
    };
    float t = 0.0f;
    if (EnterBall(capsule.start, r, origin, unitDirection, t))
        consider(t, capsule.start);
    if (EnterBall(capsule.end, r, origin, unitDirection, t))
        consider(t, capsule.end);

    const Vec3 axis = capsule.end - capsule.start;
    const float length = axis.Magnitude();
    // With start and end equal there is no axis to normalize, and the capsule is just its ball.
    if (length > 0.0f)
    {
        const Vec3 u = axis / length;
        const Vec3 m = origin - capsule.start;
        // Work in the plane across the axis: |mPerp + t * dPerp| = r.
        const Vec3 mPerp = m - u * Vec3::Dot(m, u);
        const Vec3 dPerp = unitDirection - u * Vec3::Dot(unitDirection, u);
        const float a = dPerp.SqrMagnitude();
        // a is the squared sine of the angle between ray and axis. A ray this close to parallel
        // cannot enter through the side, only through an end ball, and dividing by a would blow
        // up.
        if (a > 1e-12f)
        {
            const float tClosest = -Vec3::Dot(mPerp, dPerp) / a;
            const float miss = (mPerp + dPerp * tClosest).SqrMagnitude();
            const float disc = r * r - miss;
            if (disc >= 0.0f)
            {
                const float tc = std::max(tClosest - std::sqrt(disc / a), 0.0f);
                const float along = Vec3::Dot(m + unitDirection * tc, u);
                if (along >= 0.0f && along <= length)
                    consider(tc, capsule.start + u * along);
            }
        }
    }
    if (!(best <= maxDistance))
        return false;
    entry.distance = best;
    entry.normal = bestNormal;
    return true;
}

float DistanceToBox(const BoxShape& box, Vec3 point)
{
    const Vec3 p = box.rotation.InverseRotate(point - box.center);
    const Vec3 h = box.halfExtents;
    // The clamp gives the box point nearest to p, and p itself when inside, hence distance 0.
    // std::clamp needs the half extents to be non-negative.
    const Vec3 clamped{std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
    return Vec3::Distance(p, clamped);
}

float DistanceToSphere(const SphereShape& sphere, Vec3 point)
{
    return std::max(Vec3::Distance(point, sphere.center) - sphere.radius, 0.0f);
}

float DistanceToSegment(Vec3 start, Vec3 end, Vec3 point)
{
    const Vec3 ab = end - start;
    const float lengthSq = ab.SqrMagnitude();
    // Clamping keeps the nearest point on the segment: from (0,0,0) to (10,0,0), the point
    // (12,0,0) gives 1.2, cut to 1, so the distance is 2. A segment of no length is treated as its
    // start.
    const float t = lengthSq > 0.0f ? Clamp01(Vec3::Dot(point - start, ab) / lengthSq) : 0.0f;
    return Vec3::Distance(point, start + ab * t);
}

float DistanceToCapsule(const CapsuleShape& capsule, Vec3 point)
{
    return std::max(DistanceToSegment(capsule.start, capsule.end, point) - capsule.radius, 0.0f);
}

float DistanceToTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 p)
{
    // Closest point by Voronoi region of the triangle's vertices, edges and face.
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = p - a;
    const float d1 = Vec3::Dot(ab, ap);
    const float d2 = Vec3::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return Vec3::Distance(p, a);
    const Vec3 bp = p - b;
    const float d3 = Vec3::Dot(ab, bp);
    const float d4 = Vec3::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return Vec3::Distance(p, b);
    // vc, vb and va are the unscaled weights of c, b and a at p's projection. One that is not
    // positive puts the projection on or beyond the edge opposite that vertex.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return Vec3::Distance(p, a + ab * (d1 / (d1 - d3)));
    const Vec3 cp = p - c;
    const float d5 = Vec3::Dot(ab, cp);
    const float d6 = Vec3::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return Vec3::Distance(p, c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return Vec3::Distance(p, a + ac * (d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    // d4 - d3 and d5 - d6 are the dot products along edge bc seen from b and from c, had without
    // computing them anew.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return Vec3::Distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const float sum = va + vb + vc;
    if (!(sum > 0.0f))
        return std::min({Vec3::Distance(p, a), Vec3::Distance(p, b), Vec3::Distance(p, c)}); // degenerate
    // The projection falls inside the face. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p =
    // (1,1,2), va = 128 and vb = vc = 64, so v = w = 0.25, the nearest point is (1,1,0) and the
    // distance 2.
    const float v = vb / sum;
    const float w = vc / sum;
    return Vec3::Distance(p, a + ab * v + ac * w);
}

Bounds BoundsOf(const BoxShape& box)
{
    const Vec3 h = box.halfExtents;
    // Each half axis is rotated and its absolute reach along the world axes added up. A box with
    // half extents of 1 turned 45 degrees about z reaches about 0.707 + 0.707 = 1.414 along x.
    const Vec3 extent = Abs(box.rotation * Vec3{h.x, 0.0f, 0.0f}) + Abs(box.rotation * Vec3{0.0f, h.y, 0.0f}) +
                        Abs(box.rotation * Vec3{0.0f, 0.0f, h.z});
    return {box.center - extent, box.center + extent};
}

Bounds BoundsOf(const SphereShape& sphere)
{
    const Vec3 r{sphere.radius, sphere.radius, sphere.radius};
    return {sphere.center - r, sphere.center + r};
}

Bounds BoundsOf(const CapsuleShape& capsule)
{
    const Vec3 r{capsule.radius, capsule.radius, capsule.radius};
    return {Vec3::Min(capsule.start, capsule.end) - r, Vec3::Max(capsule.start, capsule.end) + r};
}

} // namespace vigil
