/*
 * Builds a scene in a private runtime, renders it and reads the result back by world position.
 * Object, Box and Paint put shapes and colours into the scene, Render turns the current scene into
 * an image, and Seen projects a world point through the camera to find its pixel. ExpectPixel then
 * compares that pixel with a colour given in floats.
 */
#pragma once
// A small screen (160 x 120) and a camera at the origin looking along +z, for tests that read the
// rendered pixels.
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ScreenRender.h"
#include "platform/render/SurfaceColor.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vigil::test
{

struct RenderTest : testing::Test
{
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 120;

    RenderTest()
    {
        runtime.Service<Screen>().SetSize(WIDTH, HEIGHT);
        cameraObject.SetTag("MainCamera");
    }

    SceneObject& Object(const char* name, Vec3 position)
    {
        SceneObject& object = runtime.GetScene().CreateObject(name);
        object.SetPosition(position);
        return object;
    }
    BoxCollider& Box(const char* name, Vec3 position, Vec3 size)
    {
        return Object(name, position).AddConfiguredComponent<BoxCollider>([&](BoxCollider& b) { b.m_Size = size; });
    }
    static void Paint(SceneObject& object, Rgba color)
    {
        object.AddConfiguredComponent<SurfaceColor>([&](SurfaceColor& s) { s.m_Color = color; });
    }

    ScreenImage Render(float ambient = 0.25f)
    {
        ScreenRenderOptions options;
        options.ambient = ambient;
        return RenderScreen(runtime, camera, options, &stats);
    }
    // The pixel where a world point shows.
    static Pixel8 Seen(const ScreenImage& image, const Camera& camera, Vec3 world)
    {
        // The projection happens now, not when the image was made, so the camera must still have
        // the pose and target it was rendered with.
        const Vec3 p = camera.WorldToScreenPoint(world);
        return image.AtScreenPoint(p.x, p.y);
    }
    Pixel8 Seen(const ScreenImage& image, Vec3 world) const { return Seen(image, camera, world); }

    // The order of these members matters: the camera object is created in runtime's scene and the
    // camera on that object, so each needs the one above it built first.
    Runtime runtime{3};
    SceneObject& cameraObject = runtime.GetScene().CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    ScreenRenderStats stats;
};

// Clamps before scaling and rounds to nearest: 0.5 gives 127.5 and so 128, and 2.0 gives 255.
inline int Byte(float channel) { return static_cast<int>(std::lround(std::fmin(std::fmax(channel, 0.0f), 1.0f) * 255.0f)); }

inline std::string Show(Pixel8 p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " + std::to_string(p.a) + ")";
}

inline void ExpectPixel(Pixel8 actual, Rgba expected, int tolerance = 2)
{
    SCOPED_TRACE("pixel " + Show(actual));
    EXPECT_NEAR(actual.r, Byte(expected.r), tolerance);
    EXPECT_NEAR(actual.g, Byte(expected.g), tolerance);
    EXPECT_NEAR(actual.b, Byte(expected.b), tolerance);
    EXPECT_EQ(actual.a, 255);
}

} // namespace vigil::test
