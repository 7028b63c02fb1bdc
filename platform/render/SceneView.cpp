/*
 * Draws the 3D picture pixel by pixel and shades what each ray hits. RenderSceneView first
 * flattens the scene's lights into a list and works out the vectors that turn a pixel into a ray.
 * Its renderRows then takes SkyColor on a miss, or multiplies the collider's colour by what
 * Shading::LightAt adds up, which casts the shadow rays. The light list and ray vectors are shared
 * by the threads and stay unchanged while rows are drawn; each thread writes its own rows and
 * counters. Workers refer to locals of RenderSceneView, so they must be joined before it returns.
 */
#include "platform/render/SceneView.h"

#include "platform/camera/Camera.h"
#include "platform/light/LightSource.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/render/ScreenImage.h"
#include "platform/render/SurfaceColor.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace vigil
{

namespace
{

// A light as the shading reads it, worked out once per render.
struct ShadingLight
{
    LightType type = LightType::Point;
    Vec3 position;
    Vec3 toLight; // directional lights: the unit direction towards the light
    Vec3 forward; // spot lights: the unit axis of the cone
    float range = 0.0f;
    float cosOuter = -1.0f;
    float cosInner = -1.0f;
    Rgba color; // colour times intensity
};

// Walks the object and its children depth first and appends one entry per usable light, so an
// object with two LightSources yields two. An object that is inactive in the hierarchy ends the
// walk for its whole subtree.
void GatherLights(const SceneObject& object, std::vector<ShadingLight>& out)
{
    if (!object.IsActiveInHierarchy())
        return;
    for (const auto& component : object.GetAllComponents())
    {
        const auto* light = dynamic_cast<const LightSource*>(component.get());
        if (light == nullptr || !light->IsActiveAndEnabled())
            continue;
        // A NaN or infinite intensity becomes 0 and drops the light here, before it could spread
        // into the sum of every surface.
        const float intensity = std::isfinite(light->m_Intensity) ? light->m_Intensity : 0.0f;
        if (intensity <= 0.0f)
            continue;
        ShadingLight s;
        s.type = light->Type() == LightType::Area || light->Type() == LightType::Disc ? LightType::Point : light->Type();
        s.position = object.GetPosition();
        s.forward = object.GetForward().Normalized();
        // Light travels along the object's forward axis, so the way back to the light is its
        // opposite.
        s.toLight = -s.forward;
        s.range = std::isfinite(light->Range()) ? light->Range() : 0.0f;
        s.color = light->m_Color * intensity;
        if (s.type == LightType::Spot)
        {
            // The angles are full cone angles, hence the halving: a spot angle of 60 with an inner
            // angle of 30 gives cosines of 30 and 15 degrees, about 0.866 and 0.966.
            const float outer = Clamp(light->SpotAngle(), 0.0f, 180.0f) * 0.5f * DEG_TO_RAD;
            const float inner = Clamp(light->InnerSpotAngle(), 0.0f, 180.0f) * 0.5f * DEG_TO_RAD;
            s.cosOuter = std::cos(outer);
            // Capping inner at outer keeps cosInner >= cosOuter, the edge order SmoothStep
            // expects. An inner angle of 90 in a 60 degree cone is cut to 60, and both cosines are
            // then equal.
            s.cosInner = std::cos(std::min(inner, outer));
        }
        if (s.type != LightType::Directional && s.range <= 0.0f)
            continue;
        // Without a direction there is nothing to shade or cast a shadow ray along.
        if (s.type == LightType::Directional && s.toLight.SqrMagnitude() == 0.0f)
            continue;
        out.push_back(s);
    }
    for (const SceneObject* child : object.GetChildren())
        GatherLights(*child, out);
}

float SmoothStep(float edge0, float edge1, float x)
{
    // Equal edges would divide by zero below, so they give a hard step instead: a cone whose inner
    // and outer angles match has a sharp rim.
    if (edge1 <= edge0)
        return x >= edge1 ? 1.0f : 0.0f;
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// One instance serves one call of renderRows. LightAt is const yet still counts, because stats is
// a reference, and it points to that thread's own record so that no counter is shared.
struct Shading
{
    PhysicsQuery& physics;
    const std::vector<ShadingLight>& lights;
    float ambient;
    float farDistance;
    SceneViewStats& stats;

    // The light reaching `point` on a surface facing `normal`, per channel.
    Rgba LightAt(Vec3 point, Vec3 normal) const
    {
        Rgba sum{ambient, ambient, ambient, 1.0f};
        for (const ShadingLight& light : lights)
        {
            Vec3 toLight;
            float weight = 1.0f;
            float distance = 0.0f;
            if (light.type == LightType::Directional)
            {
                toLight = light.toLight;
            }
            else
            {
                const Vec3 offset = light.position - point;
                distance = offset.Magnitude();
                // The lower bound keeps the division by distance away from zero and leaves the
                // shadow ray below a positive length.
                if (distance >= light.range || distance <= SHADOW_OFFSET)
                    continue;
                toLight = offset / distance;
                // At half the range, ratio is 0.5, window is 0.75 and the weight 0.5625.
                const float ratio = distance / light.range;
                const float window = 1.0f - ratio * ratio;
                weight = window * window;
                // toLight runs from the surface to the light and forward the other way, so the
                // negated dot product is the cosine of the angle off the cone's axis, 1 at its
                // centre.
                if (light.type == LightType::Spot)
                    weight *= SmoothStep(light.cosOuter, light.cosInner, -Vec3::Dot(toLight, light.forward));
            }
            weight *= Vec3::Dot(normal, toLight);
            // Surfaces turned away and points outside the cone leave here, before the costly
            // shadow ray is cast or counted.
            if (weight <= 0.0f)
                continue;
            ++stats.shadowRays;
            const bool blocked =
                light.type == LightType::Directional
                    ? physics.Raycast(point + normal * SHADOW_OFFSET, toLight, farDistance, nullptr, ALL_LAYERS,
                                      TriggerQuery::Ignore)
                    : physics.Raycast(light.position, -toLight, distance - SHADOW_OFFSET, nullptr, ALL_LAYERS,
                                      TriggerQuery::Ignore);
            if (blocked)
                continue;
            sum.r += light.color.r * weight;
            sum.g += light.color.g * weight;
            sum.b += light.color.b * weight;
        }
        return sum;
    }
};

} // namespace

// direction.y is the sine of the elevation, so 30 degrees up gives 0.5, halfway between horizon
// and zenith. Both branches give HORIZON at 0, which leaves no seam. Below the horizon the blend
// runs four times as fast and reaches BELOW at y = -0.25.
Rgba SkyColor(Vec3 direction)
{
    constexpr Rgba HORIZON{0.82f, 0.87f, 0.92f};
    constexpr Rgba ZENITH{0.42f, 0.58f, 0.80f};
    constexpr Rgba BELOW{0.46f, 0.47f, 0.50f};
    const float up = direction.y;
    if (up >= 0.0f)
        return Rgba::Lerp(HORIZON, ZENITH, up);
    return Rgba::Lerp(HORIZON, BELOW, -up * 4.0f);
}

Rgba DefaultSurfaceColor(ColliderShape shape)
{
    switch (shape)
    {
    case ColliderShape::Box: return {0.62f, 0.64f, 0.70f};
    case ColliderShape::Sphere: return {0.52f, 0.68f, 0.52f};
    case ColliderShape::Capsule: return {0.78f, 0.62f, 0.44f};
    case ColliderShape::Mesh: return {0.72f, 0.70f, 0.62f};
    }
    // Reached by a value that matches none of the cases.
    return {0.6f, 0.6f, 0.6f};
}

SceneViewStats RenderSceneView(Runtime& runtime, const Camera& camera, float ambient, ScreenImage& image,
                               unsigned maxThreads)
{
    // The Screen's size, or the camera's target texture's.
    const Vec2 size = camera.GetPixelSize();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    // Sized before any row is drawn, since the threads write through pointers into this storage.
    image.Resize(width, height);

    SceneViewStats stats;
    std::vector<ShadingLight> lights;
    for (const SceneObject* root : runtime.GetScene().GetRoots())
        GatherLights(*root, lights);
    stats.lights = static_cast<int>(lights.size());

    // The ray through viewport point (u, v) at depth 1 is corner + across * u + up * v from the
    // camera; its forward part is 1, so depth d lies at d times it.
    const Vec3 eye = camera.GetObject().GetPosition();
    // Depth 1 makes the three vectors scale directly with depth, and subtracting the eye leaves
    // offsets, so a pixel's ray needs just two scaled additions and no camera call.
    const Vec3 corner = camera.ViewportToWorldPoint({0.0f, 0.0f, 1.0f}) - eye;
    const Vec3 across = camera.ViewportToWorldPoint({1.0f, 0.0f, 1.0f}) - eye - corner;
    const Vec3 up = camera.ViewportToWorldPoint({0.0f, 1.0f, 1.0f}) - eye - corner;
    const float nearPlane = std::isfinite(camera.m_NearClipPlane) && camera.m_NearClipPlane > Camera::MIN_DEPTH
                                ? camera.m_NearClipPlane
                                : Camera::MIN_DEPTH;
    // A far plane that is NaN or infinite falls back to the near one. The span is then 0, and each
    // pixel shows the sky without a physics query.
    const float farPlane = std::isfinite(camera.m_FarClipPlane) ? camera.m_FarClipPlane : nearPlane;
    const float depthSpan = farPlane - nearPlane;

    PhysicsQuery& physics = Physics::Of(runtime);
    const float shadeAmbient = std::max(ambient, 0.0f);
    const float farDistance = std::max(farPlane, 0.0f);
    const float invWidth = 1.0f / static_cast<float>(width);
    const float invHeight = 1.0f / static_cast<float>(height);

    // Rows `first`, first + step, ...: interleaved, so that threads share the sky and the ground alike.
    const auto renderRows = [&](int first, int step, SceneViewStats& counts) {
        const Shading shading{physics, lights, shadeAmbient, farDistance, counts};
        // Neighbouring pixels mostly hit the same collider: its colour is looked up once per run of them.
        const Collider* lastCollider = nullptr;
        Rgba lastColor;
        for (int row = first; row < height; row += step)
        {
            std::uint32_t* out = image.Row(row);
            // Rows count from the top while v counts from the bottom, and the half aims at the
            // pixel's centre: with a height of 100, row 0 has v = 0.995 and row 99 has v = 0.005.
            const float v = (static_cast<float>(height - row) - 0.5f) * invHeight;
            const Vec3 rowStart = corner + up * v;
            for (int x = 0; x < width; ++x)
            {
                const float u = (static_cast<float>(x) + 0.5f) * invWidth;
                const Vec3 along = rowStart + across * u;
                // The ray's length grows towards the edges of the picture, because the planes are
                // measured in depth, not along the ray. With near 0.3, far 100 and a length of
                // 1.25, the ray starts 0.375 from the eye and reaches 124.625 further.
                const float length = along.Magnitude();
                const Vec3 direction = along / length;
                RaycastHit hit;
                // Counted before the span test, so a render reports width times height primary
                // rays even when none reaches the physics.
                ++counts.primaryRays;
                if (depthSpan <= 0.0f || !physics.Raycast(eye + along * nearPlane, direction, depthSpan * length,
                                                          &hit, ALL_LAYERS, TriggerQuery::Ignore))
                {
                    const Rgba sky = SkyColor(direction);
                    out[x] = PackOpaque(sky.r, sky.g, sky.b);
                    continue;
                }
                if (hit.collider != lastCollider)
                {
                    lastCollider = hit.collider;
                    const SurfaceColor* surface = hit.collider->GetObject().GetComponent<SurfaceColor>();
                    lastColor = surface != nullptr && surface->IsEnabled() ? surface->m_Color
                                                                           : DefaultSurfaceColor(hit.collider->GetShape());
                }
                const Rgba light = shading.LightAt(hit.point, hit.normal);
                out[x] = PackOpaque(lastColor.r * light.r, lastColor.g * light.g, lastColor.b * light.b);
            }
        }
    };

    // Each pixel depends on the scene alone, so rows may be cast on several threads when the physics
    // backend allows it; the picture is the same either way.
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const unsigned wanted = std::min({cores, maxThreads, MAX_RENDER_THREADS});
    // PrepareConcurrentQueries is asked only when more than one thread is wanted. The clamp then
    // gives each thread at least 16 rows: a height of 40 allows two threads, a height of 20 just
    // one.
    const int threads = wanted > 1 && physics.PrepareConcurrentQueries()
                            ? std::clamp(static_cast<int>(wanted), 1, std::max(height / 16, 1))
                            : 1;
    if (threads <= 1)
    {
        renderRows(0, 1, stats);
        return stats;
    }
    // Full size from the start: the workers hold references to its elements, which growing the
    // vector would break.
    std::vector<SceneViewStats> counts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(renderRows, t, threads, std::ref(counts[static_cast<std::size_t>(t)]));
    // The calling thread takes share 0 itself, which is why one worker fewer than threads is
    // started.
    renderRows(0, threads, counts[0]);
    for (std::thread& worker : workers)
        worker.join();
    // The light count is left out of the sum, as it was already set in stats before the rows were
    // split.
    for (const SceneViewStats& c : counts)
    {
        stats.primaryRays += c.primaryRays;
        stats.shadowRays += c.shadowRays;
    }
    return stats;
}

} // namespace vigil
