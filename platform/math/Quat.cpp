/*
 * Builds, blends and takes apart rotations held as quaternions. Constructors normalise their
 * direction inputs and fall back to identity when one is too short to have a direction.
 * RotateTowards measures with Angle and moves with Slerp, and EulerAngles undoes the order that
 * Euler composes, so each pair has to change together.
 */
#include "platform/math/Quat.h"

namespace vigil
{

Quat Quat::AngleAxis(float degrees, Vec3 axis)
{
    const Vec3 n = axis.Normalized();
    if (n == Vec3::Zero())
        return Identity();
    // Quaternions store the half angle: 90 degrees about up gives (0, 0.7071, 0, 0.7071).
    const float half = degrees * DEG_TO_RAD * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg)
{
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const
{
    const float m = std::sqrt(Dot(*this, *this));
    if (m < NORMALIZE_EPSILON)
        return Identity();
    return {x / m, y / m, z / m, w / m};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up)
{
    const Vec3 f = forward.Normalized();
    if (f == Vec3::Zero())
        return Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // A zero up also ends here, since its cross product is zero.
    if (r == Vec3::Zero())
        return FromToRotation(Vec3::Forward(), f); // up parallel to forward: any roll will do
    const Vec3 u = Vec3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero, because s is four
    // times it and divides the others. A half turn about up has trace -1, which would make s zero
    // here; the m11 branch gives s = 4 and y = 1 instead.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to)
{
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a == Vec3::Zero() || b == Vec3::Zero())
        return Identity();
    const float d = Vec3::Dot(a, b);
    // For opposite vectors the sum below shrinks to nothing, so make a half turn about some axis
    // perpendicular to a. The second cross product covers a lying along the right axis.
    if (d < -0.999999f)
    {
        Vec3 axis = Vec3::Cross(Vec3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f)
            axis = Vec3::Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vec3 c = Vec3::Cross(a, b);
    // This is the wanted rotation before scaling, found without trigonometry: right to up gives
    // (0, 0, 1, 1), which normalises to 90 degrees about forward.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t)
{
    t = Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (d < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Here sin(theta) nears zero and would spoil the division below, so blend linearly and
    // renormalise.
    if (d > 0.9995f)
    {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(Clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b)
{
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Rotations within about 0.16 degrees count as equal. RotateTowards relies on this exact 0 to
    // avoid dividing by zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * RAD_TO_DEG;
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // A 30 degree step over a 90 degree gap gives t = 1/3. The cap prevents overshoot, and Slerp
    // clamps a negative step to 0.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

namespace
{
float WrapDegrees(float d)
{
    d = std::fmod(d, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself, which lies outside the promised
    // range.
    return d >= 360.0f ? 0.0f : d;
}
} // namespace

Vec3 Quat::EulerAngles() const
{
    // Rotation matrix of Ry * Rx * Rz; m12 = -sin(x).
    const Quat q = Normalized();
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push the value just past 1, where asin returns NaN.
    const float sx = Clamp(-m12, -1.0f, 1.0f);
    const float ex = std::asin(sx);
    float ey = 0.0f;
    float ez = 0.0f;
    if (std::fabs(sx) < 0.99999f)
    {
        const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        // Both arguments carry the same positive factor cos(x), which cancels in atan2.
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    else
    {
        // Gimbal lock: the roll folds into the yaw, so report it there with z = 0.
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
    }
    // asin and atan2 return signed angles, so a pitch of -30 is reported as 330.
    return {WrapDegrees(ex * RAD_TO_DEG), WrapDegrees(ey * RAD_TO_DEG), WrapDegrees(ez * RAD_TO_DEG)};
}

} // namespace vigil
