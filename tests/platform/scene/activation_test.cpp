#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

class Hides final : public Component
{
protected:
    void OnEnable() override { GetObject().SetActive(false); }
};

// Whoever switches an object tells the scene (and so the trace), but the engine's own quiet toggles
// and stores that change nothing do not.
TEST(Activation, ARealSwitchIsToldAfterTheObjectIsSwitchedAndAQuietOneIsNot)
{
    Scene scene;
    SceneObject& door = scene.CreateObject("Door");
    SceneObject& hinge = scene.CreateObject("Hinge", &door);
    std::vector<std::string> told;
    scene.EventActiveChange.Add([&](SceneObject& object, bool active) {
        told.push_back(object.GetName() + (active ? " on" : " off") + (hinge.IsActiveInHierarchy() ? " (hinge on)" : " (hinge off)"));
    });
    door.SetActive(false);
    door.SetActive(false);
    door.SetActiveQuietly(true);
    door.SetActiveQuietly(false);
    door.SetActive(true);
    EXPECT_EQ(told, (std::vector<std::string>{"Door off (hinge off)", "Door on (hinge on)"}));

    // A component that switches its object straight back: the change that holds is the one told.
    told.clear();
    SceneObject& trap = scene.CreateObject("Trap");
    trap.SetActiveQuietly(false);
    trap.AddComponent<Hides>();
    trap.SetActive(true);
    EXPECT_FALSE(trap.IsActiveSelf());
    EXPECT_EQ(told, (std::vector<std::string>{"Trap off (hinge on)"}));
}

} // namespace
} // namespace vigil
