/*
 * Runs the instruction that fills an image, starting from empty, in its two modes: evenly over a
 * given duration, or by a fixed increment with a wait after each. The tests start the routine,
 * advance time by hand and sample the fill between frames to see its path as well as its end.
 */
#include "GameFixture.h"

#include "game/nodes/ImageFillNodes.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <vector>

namespace vigil::game
{
namespace
{

struct ImageFill : testing_support::GameWorld
{
    SceneObject& bar = runtime.GetScene().CreateObject("Bar");
    Image& image = bar.AddComponent<Image>();
    InstructionUIImageFillOverTime node;

    void SetUp() override
    {
        image.SetFillAmount(0.0f);
        // The node is given the object that carries the image, not the image component itself.
        node.m_Image = ObjectReference(&bar);
    }
};

TEST_F(ImageFill, OverADurationItRisesFrameByFrameAndEndsFull)
{
    node.m_FillInSeconds = ConstantBool(true);
    node.m_TimeToFill = ConstantNumber(1.0);
    runtime.Advance(1.0 / 60.0); // a frame before, so the frame time is known
    const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
    std::vector<float> fills;
    // One second is about 60 frames; the limit of 70 leaves some room and still ends the loop if
    // the fill never completes.
    for (int i = 0; i < 70 && runtime.GetRoutines().IsRunning(id); ++i)
    {
        runtime.Advance(1.0 / 60.0);
        fills.push_back(image.GetFillAmount());
    }
    // Must come before the use of front(), which is undefined for an empty vector.
    ASSERT_GE(fills.size(), 58u);
    EXPECT_NEAR(fills.front(), 1.0f / 60.0f, 0.02f);
    // The last difference is left out, because the final step may be shortened when the fill
    // reaches 1.
    for (std::size_t i = 1; i + 1 < fills.size(); ++i)
        EXPECT_NEAR(fills[i] - fills[i - 1], 1.0f / 60.0f, 0.002f) << i;
    EXPECT_FLOAT_EQ(image.GetFillAmount(), 1.0f);
    EXPECT_FALSE(runtime.GetRoutines().IsRunning(id));
}

TEST_F(ImageFill, InStepsTheFirstComesAtOnce)
{
    node.m_IncrementAmount = ConstantNumber(0.25);
    node.m_TimeBetweenFillUpdate = ConstantNumber(0.5);
    const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
    std::vector<float> atHalfSeconds;
    int frames = 0;
    for (; frames < 200 && runtime.GetRoutines().IsRunning(id); ++frames)
    {
        // Four frames of 0.125 s make half a second. The sample is taken before time advances, so
        // the first one shows the 0.25 set at the start.
        if (frames % 4 == 0)
            atHalfSeconds.push_back(image.GetFillAmount());
        runtime.Advance(0.125);
    }
    EXPECT_EQ(atHalfSeconds, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // The wait also follows the step that fills the image: four steps of 0.5 s make 2 s.
    EXPECT_NEAR(frames * 0.125, 2.0, 0.2);
}

TEST_F(ImageFill, AStepThatNeverFillsGivesUpEveryFrameUntilStopped)
{
    // None of these increments can raise the fill, and none of the waits below is a positive time.
    // If a step went on without giving up the frame, the routine would never return control to the
    // test.
    for (const double increment : {0.0, -0.5, std::nan("")})
    {
        for (const double wait : {0.0, -1.0, std::nan("")})
        {
            node.m_IncrementAmount = ConstantNumber(increment);
            node.m_TimeBetweenFillUpdate = ConstantNumber(wait);
            image.SetFillAmount(0.0f);
            const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
            for (int i = 0; i < 5; ++i)
                runtime.Advance(0.1); // returns: each step waits for a frame
            EXPECT_TRUE(runtime.GetRoutines().IsRunning(id));
            runtime.GetRoutines().Stop(id);
            EXPECT_FALSE(runtime.GetRoutines().IsRunning(id));
        }
    }
}

} // namespace
} // namespace vigil::game
