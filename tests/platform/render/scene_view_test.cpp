/*
 * Checks the rendered scene by placing colliders and lights, rendering once or more and comparing
 * the pixels at chosen world points. The probes are picked by geometry, so moving a shape, a light
 * or the camera means working out again what each probe sees. Ambient light is set per test: full
 * to see plain surface colours, low to tell lit surfaces from shadowed ones. The last test calls
 * the scene renderer directly to compare its output for different thread counts.
 */
#include "render_fixture.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace vigil::test
{
namespace
{

using SceneView = RenderTest;

TEST_F(SceneView, ARayThatMeetsNothingShowsTheSkyAlongIt)
{
    // The box is one unit deep, so its front is at z = 19.5, past the far plane of 15 set below;
    // with the camera level it would fill the middle of the view if that plane were ignored.
    Box("Beyond the far plane", {0, 0, 20}, {50, 50, 1});
    camera.m_FarClipPlane = 15.0f;
    for (const float pitch : {-40.0f, 0.0f, 50.0f})
    {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        cameraObject.SetLocalEulerAngles({pitch, 0, 0});
        const ScreenImage image = Render();
        ASSERT_EQ(image.GetWidth(), WIDTH);
        ASSERT_EQ(image.GetHeight(), HEIGHT);
        // The centres of the bottom-left pixel, one next to the middle, and the top-right pixel,
        // in screen points that count from the bottom.
        for (const Vec2 pixel : {Vec2{0.5f, 0.5f}, Vec2{80.5f, 60.5f}, Vec2{159.5f, 119.5f}})
            ExpectPixel(image.AtScreenPoint(pixel.x, pixel.y), SkyColor(camera.ScreenPointToRay(pixel).direction));
    }
    // Guards the checks above: if the sky were one flat colour they would pass for a wrong ray
    // direction as well.
    EXPECT_NE(SkyColor(Vec3::Up()), SkyColor(Vec3::Down()));
}

TEST_F(SceneView, AColliderShowsItsSurfaceColourElseOneByItsShapeAndTriggersAreSeenThrough)
{
    // Full ambient light and no lamps: every surface shows its own colour.
    struct Case
    {
        const char* name;
        float x;
        std::function<void(SceneObject&)> make;
        Rgba expected;
    };
    const std::vector<Case> cases = {
        {"red box", -4.0f,
         [](SceneObject& o) {
             o.AddComponent<BoxCollider>();
             Paint(o, Rgba::Red());
         },
         Rgba::Red()},
        {"box", -2.0f, [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, DefaultSurfaceColor(ColliderShape::Box)},
        {"sphere", 0.0f, [](SceneObject& o) { o.AddComponent<SphereCollider>(); }, DefaultSurfaceColor(ColliderShape::Sphere)},
        {"capsule", 2.0f, [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }, DefaultSurfaceColor(ColliderShape::Capsule)},
        {"mesh", 4.0f,
         [](SceneObject& o) {
             o.AddConfiguredComponent<MeshCollider>([](MeshCollider& m) {
                 // The height of this triangle runs from -1 to 1, so at y = -0.2 it reaches 0.6 to
                 // either side. The probe at (4, -0.2, 9.5) continues to about (4.21, -0.21, 10)
                 // on its plane, which is 0.21 from the centre and therefore inside.
                 m.m_Vertices = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}; // clockwise seen from the camera
                 m.m_Indices = {0, 1, 2};
             });
         },
         DefaultSurfaceColor(ColliderShape::Mesh)},
    };
    for (const Case& c : cases)
        c.make(Object(c.name, {c.x, 0, 10}));
    // A trigger before the red box does not hide it.
    Box("Trigger", {-4, 0, 6}, {1, 1, 1}).m_IsTrigger = true;

    // One image serves all the cases, since the shapes stand two units apart and do not cover each
    // other's probes.
    const ScreenImage image = Render(1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectPixel(Seen(image, {c.x, -0.2f, 9.5f}), c.expected);
    }
    // Between the shapes the sky shows.
    ExpectPixel(Seen(image, {-3, 0, 10}), SkyColor(Vec3{-3, 0, 10}.Normalized()));
}

TEST_F(SceneView, ASurfaceIsLitByTheLightsThatReachItUnblocked)
{
    SceneObject& wall = Box("Wall", {0, 0, 10}, {30, 30, 0.2f}).GetObject();
    // A mid grey leaves room above the ambient level for light to show, and its equal channels let
    // the checks read green alone.
    Paint(wall, {0.5f, 0.5f, 0.5f});
    // Between a light at (0, 0, 5) and the wall's right half; the camera sees past it.
    Box("Pillar", {2, 0, 7.5f}, {0.6f, 0.6f, 0.6f});
    // Both probes lie on the wall's front face: its centre is at z = 10 and it is 0.2 thick, so
    // the face is at 9.9.
    const Vec3 left{-4, 0, 9.9f};
    // The line from the light to this point passes x = 2.04 at z = 7.5, inside the pillar's 1.7 to
    // 2.3. The line from the camera is at x = 2.9 or more where it passes the pillar, so the
    // shadow is seen and not the pillar.
    const Vec3 right{4, 0, 9.9f}; // in the pillar's shadow from (0, 0, 5)
    constexpr float AMBIENT = 0.2f;
    // What the grey wall shows with ambient light alone: 0.5 * 0.2 = 0.1, which is 26 as a byte. A
    // lit probe must therefore be above 46.
    const int dark = Byte(0.5f * AMBIENT);

    struct Case
    {
        const char* name;
        LightType type;
        Vec3 position;
        Vec3 rotation;
        float range;
        bool enabled;
        bool leftLit;
        bool rightLit;
    };
    // The light at z = 5 is 4.9 from the wall and about 6.3 from either probe, so a range of 10
    // reaches both and a range of 3 reaches neither. The first sun lights the right probe too,
    // because its parallel rays along z pass beside the pillar.
    const Case cases[] = {
        {"point light, the pillar shades the right", LightType::Point, {0, 0, 5}, {}, 10, true, true, false},
        {"point light out of range", LightType::Point, {0, 0, 5}, {}, 3, true, false, false},
        {"switched-off light", LightType::Point, {0, 0, 5}, {}, 10, false, false, false},
        {"disc light shines as a point", LightType::Disc, {0, 0, 5}, {}, 10, true, true, false},
        {"spot at the wall", LightType::Spot, {0, 0, 5}, {}, 10, true, true, false},
        {"spot turned away", LightType::Spot, {0, 0, 5}, {0, 180, 0}, 10, true, false, false},
        {"spot aimed right, where the pillar shades", LightType::Spot, {0, 0, 5}, {0, 50, 0}, 10, true, false, false},
        {"sun from behind the camera", LightType::Directional, {0, 50, -50}, {}, 0, true, true, true},
        {"sun behind the wall", LightType::Directional, {0, 0, 50}, {0, 180, 0}, 0, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneObject& lamp = Object(c.name, c.position);
        lamp.SetLocalEulerAngles(c.rotation);
        LightSource& light = lamp.AddComponent<LightSource>();
        light.SetType(c.type);
        light.SetRange(c.range);
        // These are full cone angles, 60 and 45 degrees to each side of the axis. Each probe is
        // about 39 degrees off straight ahead, so the unturned spot reaches both. Turned 50
        // degrees to the right, it leaves the left probe 89 degrees off and out of the cone, while
        // the right one is inside but shaded.
        light.SetSpotAngle(120.0f);
        light.SetInnerSpotAngle(90.0f);
        light.SetEnabled(c.enabled);

        const ScreenImage image = Render(AMBIENT);
        for (const auto& [probe, lit] : {std::pair{left, c.leftLit}, std::pair{right, c.rightLit}})
        {
            SCOPED_TRACE(probe.x < 0 ? "left" : "right");
            const Pixel8 p = Seen(image, probe);
            if (lit)
                EXPECT_GT(p.g, dark + 20) << Show(p);
            else
                EXPECT_NEAR(p.g, dark, 1) << Show(p);
        }
        // The lamps stay in the scene from case to case, so each is switched off here or its light
        // would add to the next case.
        lamp.SetActive(false);
    }
}

TEST_F(SceneView, ALightsColourTintsWhatItLightsAndNearerIsBrighter)
{
    SceneObject& wall = Box("Wall", {0, 0, 10}, {30, 30, 0.2f}).GetObject();
    Paint(wall, Rgba::White());
    // The lamp is 1.9 in front of the near probe and about 6.3 from the far one. Both are within
    // the range of 12, so the difference in red comes from distance and angle rather than from the
    // range cutting one off.
    LightSource& light = Object("Red lamp", {-3, 0, 8}).AddComponent<LightSource>();
    light.m_Color = Rgba::Red();
    light.SetRange(12.0f);

    const ScreenImage image = Render(0.1f);
    const Pixel8 near = Seen(image, {-3, 0, 9.9f});
    const Pixel8 far = Seen(image, {3, 0, 9.9f});
    EXPECT_GT(near.r, near.g + 100) << Show(near);
    // A red light adds no green, so the white wall's green stays at the ambient level of 0.1, or
    // 26.
    EXPECT_NEAR(near.g, Byte(0.1f), 1);
    EXPECT_GT(near.r, far.r + 20) << Show(near) << " " << Show(far);
}

TEST_F(SceneView, ManyThreadsPaintTheSamePictureAsOne)
{
    // The pillar, the ball, two kinds of light and a turned camera make neighbouring rows differ
    // in cost and content, so rows painted twice, missed or swapped would show.
    SceneObject& wall = Box("Wall", {0, 0, 10}, {30, 30, 0.2f}).GetObject();
    Paint(wall, {0.6f, 0.5f, 0.4f});
    Box("Pillar", {2, 0, 7.5f}, {0.6f, 2, 0.6f});
    Object("Ball", {-2, -1, 6}).AddConfiguredComponent<SphereCollider>([](SphereCollider& s) { s.m_Radius = 1; });
    SceneObject& lamp = Object("Lamp", {0, 1, 5});
    lamp.AddComponent<LightSource>().SetRange(12);
    Object("Sun", {0, 50, -50}).AddConfiguredComponent<LightSource>([](LightSource& l) {
        l.SetType(LightType::Directional);
        l.m_Intensity = 0.3f;
    });
    cameraObject.SetLocalEulerAngles({5, 3, 0});

    ScreenImage one;
    ScreenImage many;
    // The last argument is the number of threads. The scene is not touched between the two calls,
    // so a difference can only come from how the work is shared out.
    const SceneViewStats alone = RenderSceneView(runtime, camera, 0.2f, one, 1);
    const SceneViewStats shared = RenderSceneView(runtime, camera, 0.2f, many, 4);
    ASSERT_EQ(one.GetWidth(), many.GetWidth());
    ASSERT_EQ(one.GetHeight(), many.GetHeight());
    // Exact equality with no tolerance: how the rows are divided may not change even the last bit
    // of a pixel.
    for (int row = 0; row < one.GetHeight(); ++row)
        ASSERT_TRUE(std::equal(one.Row(row), one.Row(row) + one.GetWidth(), many.Row(row))) << "row " << row;
    EXPECT_EQ(alone.primaryRays, shared.primaryRays);
    EXPECT_EQ(alone.shadowRays, shared.shadowRays);
    // Without this the equal shadow ray counts could both be zero and prove nothing.
    EXPECT_GT(alone.shadowRays, 0u);
}

} // namespace
} // namespace vigil::test
