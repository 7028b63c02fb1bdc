/*
 * Checks how an animator keeps triggers and typed parameters, and which calls leave a line in the
 * trace. The fixture turns trace entries into text as they are recorded, so a test makes its
 * calls, checks the state they leave, and at the end compares all the lines in one go. Reading,
 * consuming and resetting must add nothing to that list.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct AnimatorTest : testing::Test
{
    // The constructor body runs after the members are initialised, so the list exists before the
    // first entry can reach it.
    AnimatorTest()
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            std::string line = e.object + " " + e.event;
            for (const auto& [name, value] : e.fields)
                line += " " + name + "=" + std::visit([](const auto& v) {
                    // std::to_string takes no string, so the branch is chosen at compile time.
                    // Numbers print in its format: 1.5 becomes 1.500000 and true becomes 1.
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                        return v;
                    else
                        return std::to_string(v);
                }, value);
            traced.push_back(line);
        });
    }
    Runtime runtime{1};
    Animator& animator = runtime.GetScene().CreateObject("Guard").AddComponent<Animator>();
    std::vector<std::string> traced;
};

TEST_F(AnimatorTest, ATriggerStaysSetUntilConsumedOrReset)
{
    EXPECT_FALSE(animator.IsTriggerSet("Alert"));
    animator.SetTrigger("Alert");
    animator.SetTrigger("Alert"); // fired twice, still one trigger
    animator.SetTrigger("Wave");
    EXPECT_TRUE(animator.IsTriggerSet("Alert"));
    EXPECT_TRUE(animator.IsTriggerSet("Alert")) << "looking does not consume";
    EXPECT_TRUE(animator.ConsumeTrigger("Alert"));
    EXPECT_FALSE(animator.ConsumeTrigger("Alert"));
    EXPECT_TRUE(animator.IsTriggerSet("Wave"));
    animator.ResetTrigger("Wave");
    EXPECT_FALSE(animator.ConsumeTrigger("Wave"));
    // Firing a trigger that is already set is still traced, so Alert has two lines.
    const std::vector<std::string> expected = {"Guard AnimatorTrigger trigger=Alert", "Guard AnimatorTrigger trigger=Alert",
                                               "Guard AnimatorTrigger trigger=Wave"};
    EXPECT_EQ(traced, expected);
}

TEST_F(AnimatorTest, AParameterHoldsOneTypeAndOnlyChangesAreTraced)
{
    animator.SetFloat("speed", 1.5f);
    // Setting the same value again is no change, hence the single line for speed at 1.5 below.
    animator.SetFloat("speed", 1.5f);
    animator.SetInt("shots", 3);
    animator.SetBool("crouch", true);
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 1.5f);
    EXPECT_EQ(animator.GetInt("shots"), 3);
    EXPECT_TRUE(animator.GetBool("crouch"));
    EXPECT_EQ(animator.GetInt("speed"), 0) << "read as another type: the neutral value";
    animator.SetInt("speed", 2); // another type replaces it
    EXPECT_EQ(animator.GetInt("speed"), 2);
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 0.0f);
    EXPECT_FALSE(animator.HasParameter("jump"));
    EXPECT_FALSE(animator.GetBool("jump"));
    const std::vector<std::string> expected = {
        "Guard AnimatorParameter parameter=speed value=1.500000", "Guard AnimatorParameter parameter=shots value=3",
        "Guard AnimatorParameter parameter=crouch value=1", "Guard AnimatorParameter parameter=speed value=2"};
    EXPECT_EQ(traced, expected);
}

} // namespace
} // namespace vigil
