// Smelling must not allocate run after run: search results and traces are reused. This binary
// replaces the global operator new to count allocations while a test asks for it.
#include "perception/senses/ScentFixture.h"
#include "support/AllocationCounter.h"

namespace
{
vigil::testing_support::AllocationCounter& allocations = vigil::testing_support::Allocations();
} // namespace
namespace vigil
{
namespace
{

using testing_support::ScentWorld;

struct SmellAllocation : ::testing::Test, ScentWorld
{
    // Markers of three tags (long tags: their text does not fit a short string) around two noses.
    void DropAround(Vec3 center)
    {
        const char* tags[] = {"the-player-scent-trail", "a-blood-trail-from-the-wounded", "smoke-from-the-kitchen-fire"};
        for (int i = 0; i < 12; ++i)
        {
            SceneObject& source = Object("Source", center + Vec3(static_cast<float>(i % 4) * 0.5f, 0, static_cast<float>(i / 4) * 0.5f));
            Manager().Emit(&source, tags[i % 3], 100.0f, 1.0f);
        }
    }
    long Count(const std::function<void()>& work)
    {
        allocations.count = 0;
        allocations.counting = true;
        work();
        allocations.counting = false;
        return allocations.count;
    }
};

TEST_F(SmellAllocation, RunsEveryFrameAllocateNothingOnceWarm)
{
    Perception& a = Nose("A", {0, 0, 0});
    Nose("B", {1, 0, 1}, [](SensorSmell& s) { s.m_UseObstruction.m_Enabled = true; });
    ScentWall("Bush", {0.75f, 0, 0}, 0.01);
    DropAround({0, 0, 0});
    Frames(40.0); // spreads reach the noses: every tag traced
    ASSERT_EQ(Smell(a).Traces().size(), 3u);

    const long count = Count([&] {
        for (int frame = 0; frame < 40; ++frame)
        {
            // The nose wanders so the best marker of each tag changes.
            a.GetObject().SetPosition({static_cast<float>(frame % 4) * 0.5f, 0, static_cast<float>(frame % 3) * 0.5f});
            runtime.Advance(FRAME);
        }
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Smell(a).Traces().size(), 3u);
}

TEST_F(SmellAllocation, ManualRunsWithTracesComingAndGoingAllocateNothingOnceWarm)
{
    Perception& nose = Nose("Nose", {0, 0, 0}, [](SensorSmell& s) { s.m_Update = UpdateMode::Manual; });
    DropAround({0, 0, 0});
    Frames(40.0);
    SensorSmell& smell = Smell(nose);
    const auto run = [&](Vec3 at) {
        nose.GetObject().SetPosition(at);
        smell.Run();
    };
    run({0, 0, 0});
    run({100, 0, 0});
    run({0, 0, 0});
    ASSERT_EQ(smell.Traces().size(), 3u);

    const long count = Count([&] {
        for (int i = 0; i < 20; ++i)
        {
            run({0, 0, 0});
            run({100, 0, 0}); // nothing there: every trace goes
        }
        run({0.5f, 0, 0.5f});
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(smell.Traces().size(), 3u);
}

} // namespace
} // namespace vigil
