/*
 * Builds small scenes and checks which camera counts as the main one, asking through Camera::Main,
 * the scripting source GetSceneObjectMainCamera and FindMainCamera. Each test gets its own
 * Runtime, whose scene the helper Tagged fills and FromSource queries. The tests then change one
 * condition at a time, so the expected answer moves from one camera to the next or to null.
 */
#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

struct MainCamera : testing::Test
{
    Camera& Tagged(const char* name, SceneObject* parent = nullptr)
    {
        SceneObject& object = runtime.GetScene().CreateObject(name);
        if (parent != nullptr) object.SetParent(parent);
        object.SetTag("MainCamera");
        return object.AddComponent<Camera>();
    }
    SceneObject* FromSource()
    {
        // Only the runtime is filled in; the two null arguments mean the source has to find its
        // answer in the scene.
        ScriptArgs args{runtime, nullptr, nullptr};
        return GetSceneObjectMainCamera().Get(args);
    }
    Runtime runtime{2};
};

TEST_F(MainCamera, IsTheFirstActiveEnabledCameraOnATaggedObjectInSceneOrder)
{
    EXPECT_EQ(Camera::Main(runtime), nullptr);
    EXPECT_EQ(FromSource(), nullptr);

    // A tagged object without a camera, and a camera on an untagged object, do not count.
    runtime.GetScene().CreateObject("Tagged only").SetTag("MainCamera");
    runtime.GetScene().CreateObject("Untagged").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(runtime), nullptr);

    SceneObject& rig = runtime.GetScene().CreateObject("Rig");
    Camera& child = Tagged("Child", &rig);
    Camera& later = Tagged("Later");
    EXPECT_EQ(Camera::Main(runtime), &child); // the rig's child comes before the later root
    EXPECT_EQ(FromSource(), &child.GetObject());
    EXPECT_EQ(FindMainCamera(runtime), &child.GetObject());

    child.SetEnabled(false);
    EXPECT_EQ(Camera::Main(runtime), &later);
    child.SetEnabled(true);
    // Only the parent is switched off here while the child camera stays enabled, so this covers
    // activity inherited from an ancestor, not the camera's own switch.
    rig.SetActive(false);
    EXPECT_EQ(Camera::Main(runtime), &later);
    EXPECT_EQ(FromSource(), &later.GetObject());

    // The rig is still inactive, so with Later gone no candidate remains and both lookups must
    // give null.
    runtime.GetScene().Destroy(later.GetObject());
    runtime.GetScene().FlushDestroyed();
    EXPECT_EQ(Camera::Main(runtime), nullptr);
    EXPECT_EQ(FromSource(), nullptr);
    EXPECT_EQ(GetSceneObjectMainCamera().DisplayText(), "Main Camera");
}

TEST_F(MainCamera, ASecondCameraOnTheSameObjectServesWhenTheFirstIsOff)
{
    Camera& first = Tagged("Eye");
    Camera& second = first.GetObject().AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(runtime), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(runtime), &second);
}

} // namespace
} // namespace vigil
