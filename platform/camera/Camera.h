#pragma once
// A perspective camera rendering to the whole Screen. It looks along its object's forward axis (+z),
// with +y up and +x right (left-handed, as platform/math); its object's scale is ignored.
//
// Spaces:
//   viewport  x, y from 0 to 1 across the view, (0, 0) at the bottom left; z = depth
//   screen    x, y in pixels from the bottom left (the viewport times the Screen's size); z = depth
// Depth is the distance along the camera's forward axis in world units, not along the line of sight.
// A point closer to the camera's plane than MIN_DEPTH (including the camera's own position) is
// projected as if it lay MIN_DEPTH in front, so no projection divides by zero. Points behind the
// camera project mirrored through its position, with a negative depth.
//
// A camera with a target texture (SetTargetTexture) takes its pixel size, and so its aspect, from the
// texture instead of the Screen, and Render() paints its view into it. Those two and Render() are
// defined in platform/render (CameraTarget.cpp), where the picture is made; call them with
// vigil_platform_render linked. The texture must outlive its use as a target.
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Ray.h"
#include "platform/scene/Component.h"

namespace vigil
{

class RenderTexture;
class Runtime;

class Camera : public Component
{
public:
    // World units.
    static constexpr float MIN_DEPTH = 1e-5f;
    // The field of view is kept within these degrees when used.
    static constexpr float MIN_FIELD_OF_VIEW = 0.01f;
    static constexpr float MAX_FIELD_OF_VIEW = 179.0f;

    float m_FieldOfView = 60.0f; // vertical, degrees
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000.0f;

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("m_FieldOfView", m_FieldOfView);
        v("m_NearClipPlane", m_NearClipPlane);
        v("m_FarClipPlane", m_FarClipPlane);
    }

    // The first active and enabled Camera on an object tagged "MainCamera", in scene order (roots in
    // order, each depth first); null when there is none.
    static Camera* Main(Runtime& runtime);

    // Where Render() paints; null (the default) for none.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const { return m_TargetTexture; }
    // Paints the camera's 3D view into its target texture now (the UI is not painted: it is laid
    // out on the Screen, not on the texture). Without a target it logs a warning and paints nothing.
    void Render();

    // The target texture's size in pixels, else the Screen's; and its width over its height.
    Vec2 GetPixelSize() const;
    float GetAspect() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at depth `point.z` that projects to (x, y).
    Vec3 ViewportToWorldPoint(Vec3 point) const;
    Vec3 ScreenToWorldPoint(Vec3 point) const;
    // The ray through a pixel: it starts on the near clip plane and points away from the camera,
    // unit length. A Vec3's z is ignored.
    Ray ScreenPointToRay(Vec2 pixel) const;
    Ray ScreenPointToRay(Vec3 pixel) const { return ScreenPointToRay(Vec2{pixel.x, pixel.y}); }
    Ray ViewportPointToRay(Vec2 point) const;

private:
    RenderTexture* m_TargetTexture = nullptr;
    Vec2 m_TargetSize; // the target's, which keeps its size for life

    // Half the view's height and width at depth 1.
    Vec2 HalfExtent() const;
    Vec3 ViewportToLocal(Vec3 point) const;
};

} // namespace vigil
