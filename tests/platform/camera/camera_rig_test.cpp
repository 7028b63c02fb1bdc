// The camera rig and its shots: turning with clamps, placing the camera, the main camera's rig, and
// shots read from a level file.
#include "platform/camera/Camera.h"
#include "platform/camera/CameraRig.h"
#include "platform/camera/ShotFirstPerson.h"
#include "platform/camera/ShotFixed.h"
#include "platform/camera/ShotThirdPerson.h"
#include "platform/level/level_fixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Trace.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

struct CameraShots : LevelTest
{
    // The order of these members matters: `rig` is added to `eye`, so `eye` has to be initialised
    // first. They are references to objects created in the scene, not copies.
    SceneObject& target = runtime.GetScene().CreateObject("Hero");
    SceneObject& eye = runtime.GetScene().CreateObject("Eye");
    CameraRig& rig = eye.AddComponent<CameraRig>();

    CameraShots()
    {
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
    }
};

TEST_F(CameraShots, TurningAddsUpWithThePitchClampedToItsRange)
{
    struct Case
    {
        const char* what;
        bool firstPerson;
        std::vector<std::pair<float, float>> turns;
        float pitch;
        float yaw;
    };
    // The third-person results include a starting pitch of 15: 15 + 5 + 5 = 25, and a turn in yaw
    // alone leaves 15. Its range is -30 to 70, the first-person one -85 to 85. Yaw is not clamped
    // but wraps: 170 + 30 = 200 becomes -160.
    const std::vector<Case> cases = {
        {"third person adds", false, {{5, 10}, {5, 20}}, 25.0f, 30.0f},
        {"third person top", false, {{200, 0}}, 70.0f, 0.0f},
        {"third person bottom", false, {{-200, 0}}, -30.0f, 0.0f},
        {"third person yaw wraps", false, {{0, 170}, {0, 30}}, 15.0f, -160.0f},
        {"first person top", true, {{200, 0}}, 85.0f, 0.0f},
        {"first person bottom", true, {{-100, -90}}, -85.0f, -90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneObject& holder = runtime.GetScene().CreateObject(c.what);
        // The casts give both branches the common base type that the conditional operator needs.
        // The angles are fields of the derived shots, so they are read back below through the
        // matching cast.
        CameraShot* shot = c.firstPerson ? static_cast<CameraShot*>(&holder.AddComponent<ShotFirstPerson>())
                                         : static_cast<CameraShot*>(&holder.AddComponent<ShotThirdPerson>());
        for (const auto& [pitch, yaw] : c.turns)
            EXPECT_TRUE(shot->AddRotation(pitch, yaw));
        const float pitch = c.firstPerson ? static_cast<ShotFirstPerson*>(shot)->m_Pitch : static_cast<ShotThirdPerson*>(shot)->m_Pitch;
        const float yaw = c.firstPerson ? static_cast<ShotFirstPerson*>(shot)->m_Yaw : static_cast<ShotThirdPerson*>(shot)->m_Yaw;
        EXPECT_FLOAT_EQ(pitch, c.pitch);
        EXPECT_NEAR(yaw, c.yaw, 1e-3f);
    }
    // A fixed shot cannot be turned and says so with false, whereas a clamped turn above still
    // returns true.
    EXPECT_FALSE(runtime.GetScene().CreateObject("Still").AddComponent<ShotFixed>().AddRotation(10, 10));
}

TEST_F(CameraShots, ARotationIsTracedWithTheAnglesReachedOnlyWhenTheyChange)
{
    std::vector<std::string> lines;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        // Turns the event into one line of text: the object, the kind of shot, then pitch and yaw
        // cut to whole degrees.
        if (e.event == "EventShotRotate")
            lines.push_back(e.object + " " + std::get<std::string>(e.fields[0].second) + " " +
                            std::to_string(int(std::get<double>(e.fields[1].second))) + " " +
                            std::to_string(int(std::get<double>(e.fields[2].second))));
    });
    ShotThirdPerson& shot = target.AddComponent<ShotThirdPerson>();
    // From 15 degrees this would reach 115 and is held at 70, so the trace shows the angle reached
    // and not the one asked for.
    shot.AddRotation(100, 10);
    shot.AddRotation(5, 0); // held at the top: nothing changed
    EXPECT_EQ(lines, std::vector<std::string>{"Hero thirdPerson 70 10"});
}

TEST_F(CameraShots, TheRigPlacesTheCameraFromTheCurrentShotAfterTheFrame)
{
    target.SetPosition({10, 0, 0});
    ShotThirdPerson& behind = runtime.GetScene().CreateObject("Behind").AddComponent<ShotThirdPerson>();
    behind.m_Target = Ref<SceneObject>(target);
    // Replaces the starting pitch, so that the camera looks level and its expected place is easy
    // to work out: 4 behind the target's x of 10 is 6, at a height of 1.6.
    behind.m_Pitch = 0.0f;
    behind.AddRotation(0.0f, 90.0f); // looking along +x: the camera stands at -x of the target
    rig.SetCurrentShot(&behind);
    runtime.Advance(0.1);
    ExpectNear(eye.GetPosition(), {6, 1.6f, 0});
    ExpectNear(eye.GetForward(), {1, 0, 0});

    // A wall between the target and the camera brings it closer.
    SceneObject& wall = runtime.GetScene().CreateObject("Wall");
    wall.SetPosition({8, 1.6f, 0});
    // The wall is 0.2 thick around x = 8, so its face towards the target is at 8.1. The camera
    // stops WALL_MARGIN short of that face on the target's side. Centred at 1.6 and 4 high, the
    // wall does cross the line from target to camera.
    wall.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {0.2f, 4, 4}; });
    runtime.Advance(0.1);
    EXPECT_NEAR(eye.GetPosition().x, 8.1f + ShotThirdPerson::WALL_MARGIN, 1e-3f);

    ShotFirstPerson& eyes = runtime.GetScene().CreateObject("Eyes").AddComponent<ShotFirstPerson>();
    eyes.m_Target = Ref<SceneObject>(target);
    eyes.AddRotation(30.0f, 0.0f);
    rig.SetCurrentShot(&eyes);
    EXPECT_EQ(rig.GetCurrentShot(), &eyes);
    // One frame is enough for the new shot to take over fully: the camera is at the target's eye
    // height at once, with no trace of the third-person place.
    runtime.Advance(0.1);
    ExpectNear(eye.GetPosition(), {10, 1.7f, 0});
    // Compares the directions the rotations look in, not the quaternions, since a quaternion and
    // its negative are the same rotation.
    ExpectNear(eye.GetRotation() * Vec3::Forward(), Quat::Euler(30, 0, 0) * Vec3::Forward());

    SceneObject& post = runtime.GetScene().CreateObject("Post");
    post.SetPosition({1, 2, 3});
    rig.SetCurrentShot(&post.AddComponent<ShotFixed>());
    runtime.Advance(0.1);
    ExpectNear(eye.GetPosition(), {1, 2, 3});
}

TEST_F(CameraShots, OfMainCameraIsTheRigOnTheMainCamerasObject)
{
    EXPECT_EQ(CameraRig::OfMainCamera(runtime), &rig);
    // Without the tag there is no main camera, so the rig is not found although it is still on the
    // object.
    eye.SetTag("Untagged");
    EXPECT_EQ(CameraRig::OfMainCamera(runtime), nullptr);
    SceneObject& bare = runtime.GetScene().CreateObject("Bare");
    bare.SetTag("MainCamera");
    bare.AddComponent<Camera>();
    EXPECT_EQ(CameraRig::OfMainCamera(runtime), nullptr); // a main camera without a rig
}

TEST_F(CameraShots, ALevelFileNamesTheShotOfTheRig)
{
    // A runtime of its own, because the fixture's already has a main camera with a rig.
    Runtime level{3};
    ASSERT_TRUE(LoadLevelText(level, R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Hero", "position": [0, 0, 0]},
        {"name": "Follow", "components": [{"type": "ShotThirdPerson", "m_Target": "Hero", "m_Distance": 6,
                                           "m_Height": 2, "m_Pitch": 0, "m_MaxPitch": 40}]},
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraRig", "m_Shot": "Follow"}]}]})",
                              "level.json", registry, &error))
        << error;
    CameraRig* loaded = CameraRig::OfMainCamera(level);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetCurrentShot(), nullptr);
    EXPECT_EQ(loaded->GetCurrentShot()->Type(), ShotType::ThirdPerson);
    // Starts from the file's pitch of 0 and is stopped by its m_MaxPitch of 40, not by the 70 that
    // applies by default.
    loaded->GetCurrentShot()->AddRotation(90, 0);
    EXPECT_FLOAT_EQ(static_cast<ShotThirdPerson*>(loaded->GetCurrentShot())->m_Pitch, 40.0f);
    level.Advance(0.1);
    // The camera circles a point m_Height above the target at m_Distance, so this distance is 6
    // whatever the pitch and yaw are.
    EXPECT_NEAR(Vec3::Distance(loaded->GetObject().GetPosition(), {0, 2, 0}), 6.0f, 1e-3f);
}

} // namespace
} // namespace vigil::test
