#pragma once
// The 3D part of the screen: one ray per pixel from a camera through the physics world.
//
// Each pixel's ray leaves the camera's near clip plane through the pixel's centre and reaches as far
// as the far clip plane. It takes the first collider it meets (every layer; triggers are passed
// through, they are not surfaces) through Physics::Of(runtime), so a game's own physics backend draws
// the same way. A miss shows the sky (SkyColor).
//
// A hit is painted with its collider's object's SurfaceColor, else DefaultSurfaceColor of its shape,
// times the light reaching it:
//
//   light = ambient + sum over lights of  colour * intensity * max(0, n.l) * falloff * cone * visible
//
// with n the surface normal the query reports and l the unit direction to the light.
//   falloff  point and spot lights: (1 - (d / range)^2)^2 at distance d below the range, else 0 —
//            full strength at the light, fading smoothly to nothing at the range, with no hard rim.
//            Directional lights: 1 everywhere. Area and disc lights shine as point lights.
//   cone     spot lights: 1 inside the inner angle, 0 outside the spot angle, smoothstep between
//            (both angles are full cone angles). Others: 1.
//   visible  a shadow ray: 0 when a collider lies between the surface and the light. For point and
//            spot lights it runs from the light to SHADOW_OFFSET short of the surface, so a light
//            inside its own fixture's collider is not put out by it (a ray leaving a collider does
//            not report it); for directional lights it runs from SHADOW_OFFSET off the surface along
//            the normal towards the light, up to the far clip distance.
// Each channel is clamped to 1. The lights are the active, enabled LightSources, gathered once per
// render; a light of zero intensity or range casts no ray.
//
// The render allocates its light list and, when it casts on several threads, their handful of
// records. It runs on up to MAX_RENDER_THREADS threads when the physics backend allows concurrent
// queries (PhysicsQuery::PrepareConcurrentQueries, which also brings it up to date); the image is
// the same on any number of threads.
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Collider.h"

#include <cstdint>

namespace vigil
{

class Camera;
class Runtime;
class ScreenImage;

struct SceneViewStats
{
    std::uint64_t primaryRays = 0;
    std::uint64_t shadowRays = 0;
    int lights = 0;
};

inline constexpr unsigned MAX_RENDER_THREADS = 8;

// World units: how far short of the surface a shadow ray stops.
inline constexpr float SHADOW_OFFSET = 0.01f;

// Resizes `image` to the camera's pixel size (the Screen's, or its target texture's) and paints every pixel. `ambient` is the light every surface gets
// (0 to 1 is the usual range; negative counts as 0).
// Casts on at most `maxThreads` threads (1: on the calling thread alone).
SceneViewStats RenderSceneView(Runtime& runtime, const Camera& camera, float ambient, ScreenImage& image,
                               unsigned maxThreads = MAX_RENDER_THREADS);

// The background seen along a unit direction: a soft gradient from a pale horizon to a deeper blue
// overhead, a dull grey below the horizon.
Rgba SkyColor(Vec3 direction);
// Muted colours that tell the shapes apart.
Rgba DefaultSurfaceColor(ColliderShape shape);

} // namespace vigil
