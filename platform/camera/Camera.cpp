/*
 * Converts points between world, viewport and screen pixels, and finds the scene's main camera.
 * Everything rests on HalfExtent, the half size of the view at depth 1: projecting divides by it
 * and the depth, ViewportToLocal multiplies by them, and the rays are built on ViewportToLocal.
 * The screen versions only scale by GetPixelSize before or after the viewport ones.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/Screen.h"
#include "platform/math/MathUtil.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <cmath>
#include <vector>

namespace vigil
{

namespace
{

float SafeDepth(float depth)
{
    // Small negative depths become positive too: -0.000001 gives 0.00001, while -2 stays -2.
    return std::fabs(depth) < Camera::MIN_DEPTH ? Camera::MIN_DEPTH : depth;
}

Vec2 ViewportToPixels(Vec2 point, Vec2 size) { return {point.x * size.x, point.y * size.y}; }

} // namespace

namespace
{
// Depth first, in order; allocates nothing, since the HUD asks every frame.
Camera* FindMainIn(const std::vector<SceneObject*>& objects)
{
    for (SceneObject* object : objects)
    {
        // Leaves out the whole subtree, since nothing below an inactive object is active in the
        // hierarchy.
        if (!object->IsActiveInHierarchy())
            continue;
        // An object that fails here, or whose cameras are disabled, still has its children
        // searched below.
        if (!object->IsDestroyed() && object->GetTag() == "MainCamera")
            for (const auto& component : object->GetAllComponents())
                if (auto* camera = dynamic_cast<Camera*>(component.get()))
                    if (camera->IsActiveAndEnabled() && !camera->IsDestroyed())
                        return camera;
        if (Camera* found = FindMainIn(object->GetChildren()))
            return found;
    }
    return nullptr;
}
} // namespace

Camera* Camera::Main(Runtime& runtime) { return FindMainIn(runtime.GetScene().GetRoots()); }

Vec2 Camera::GetPixelSize() const
{
    return m_TargetTexture != nullptr ? m_TargetSize : GetRuntime().Service<Screen>().GetSize();
}

float Camera::GetAspect() const
{
    const Vec2 size = GetPixelSize();
    return size.x / size.y; // the Screen and a texture keep both sides at least 1
}

Vec2 Camera::HalfExtent() const
{
    // Clamping cannot mend a NaN, so a value that is not finite becomes 60 first. The upper limit
    // keeps the half angle below 90 degrees, where the tangent has no bound. At 90 degrees and
    // aspect 2 the result is (2, 1).
    const float fov = Clamp(std::isfinite(m_FieldOfView) ? m_FieldOfView : 60.0f, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
    const float halfHeight = std::tan(fov * 0.5f * DEG_TO_RAD);
    return {halfHeight * GetAspect(), halfHeight};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const
{
    const SceneObject& object = GetObject();
    const Vec3 local = object.GetRotation().InverseRotate(world - object.GetPosition());
    const float depth = SafeDepth(local.z);
    const Vec2 half = HalfExtent();
    // With half extents (2, 1), the local point (2, 1, 4) gives x = 0.5 + 0.5 * 2 / 8 = 0.625 and
    // y = 0.5 + 0.5 * 1 / 4 = 0.625. The depth returned is the adjusted one that was divided by.
    return {0.5f + 0.5f * local.x / (depth * half.x), 0.5f + 0.5f * local.y / (depth * half.y), depth};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const
{
    const Vec3 viewport = WorldToViewportPoint(world);
    const Vec2 pixel = ViewportToPixels({viewport.x, viewport.y}, GetPixelSize());
    return {pixel.x, pixel.y, viewport.z};
}

Vec3 Camera::ViewportToLocal(Vec3 point) const
{
    const Vec2 half = HalfExtent();
    // Undoes the projection: (0.625, 0.625) at depth 4 with half extents (2, 1) gives (0.25 * 2 *
    // 4, 0.25 * 1 * 4, 4) = (2, 1, 4).
    return {(point.x * 2.0f - 1.0f) * half.x * point.z, (point.y * 2.0f - 1.0f) * half.y * point.z, point.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 point) const
{
    const SceneObject& object = GetObject();
    return object.GetPosition() + object.GetRotation() * ViewportToLocal(point);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 point) const
{
    const Vec2 size = GetPixelSize();
    return ViewportToWorldPoint({point.x / size.x, point.y / size.y, point.z});
}

Ray Camera::ViewportPointToRay(Vec2 point) const
{
    const SceneObject& object = GetObject();
    // A near plane of zero would make `local` the zero vector, which has no direction to
    // normalize.
    const float near = std::isfinite(m_NearClipPlane) && m_NearClipPlane > MIN_DEPTH ? m_NearClipPlane : MIN_DEPTH;
    const Vec3 local = ViewportToLocal({point.x, point.y, near});
    const Vec3 origin = object.GetPosition() + object.GetRotation() * local;
    // `local` runs from the camera's position to the point on the near plane, so it serves as both
    // offset and direction.
    return {origin, (object.GetRotation() * local).Normalized()};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const
{
    const Vec2 size = GetPixelSize();
    return ViewportPointToRay({pixel.x / size.x, pixel.y / size.y});
}

} // namespace vigil
