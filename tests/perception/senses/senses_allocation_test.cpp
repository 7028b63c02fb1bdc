// Measuring light, emitting and hearing noises, dins and sounding evidence must not allocate frame
// after frame. This binary replaces the global operator new to count allocations while asked.
#include "perception/senses/SensesFixture.h"

#include "perception/senses/EmitNoise.h"
#include "perception/senses/Evidence.h"
#include "support/AllocationCounter.h"

namespace
{
vigil::testing_support::AllocationCounter& allocations = vigil::testing_support::Allocations();
} // namespace
namespace vigil
{
namespace
{

struct SensesAllocation : testing_support::SensesWorld
{
    // The Luminance goes on beside the LightSource, with the range fixed at 30 and the spot angle
    // at 90, so the three lamps of the test differ in type, place and direction alone.
    void Lamp(const char* name, LightType type, Vec3 position, Vec3 euler)
    {
        SceneObject& o = Object(name, position);
        o.SetLocalEulerAngles(euler);
        o.AddConfiguredComponent<LightSource>([&](LightSource& l) {
            l.SetType(type);
            l.SetRange(30);
            l.SetSpotAngle(90);
        });
        o.AddComponent<Luminance>();
    }
};

TEST_F(SensesAllocation, SteadyStateFramesAllocateNothing)
{
    Lamp("Point", LightType::Point, {0, 3, 0}, {});
    Lamp("Spot", LightType::Spot, {0, 6, 0}, {90, 0, 0});
    Lamp("Sun", LightType::Directional, {0, 50, 0}, {60, 30, 0});
    Obstruct(Wall("Curtain", {2, 1, 0}, {0.2f, 3, 3}, true), 0.3, 0.2, 0.1);
    Obstruct(Wall("Awning", {0, 4, 3}, {6, 0.2f, 6}), 0.4, 0, 0);
    Wall("Pillar", {-3, 1, 0}, {1, 3, 1});
    Object("Generator", {5, 0, 5}).AddComponent<Din>();

    std::vector<Perception*> guards;
    for (int i = 0; i < 6; ++i)
        guards.push_back(&Listener("Guard" + std::to_string(i), {static_cast<float>(i) - 3, 0, 2},
                                   [](SensorHear& h) { h.m_UseObstruction.m_Enabled = true; }));
    Object("Door", {0, 0, 1}).AddConfiguredComponent<Evidence>([](Evidence& e) {
        e.m_EmitNoise = true;
        e.m_StartTampered = true;
        e.m_NoiseLevel = ConstantNumber(0.3); // too quiet to be noticed: it keeps sounding
    });
    std::vector<SceneObject*> walkers;
    // Five columns by four rows: walker 7 starts at x = 7 % 5 = 2, z = 7 / 5 = 1.
    for (int i = 0; i < 20; ++i)
        walkers.push_back(&Object("Walker" + std::to_string(i), {static_cast<float>(i % 5), 1, static_cast<float>(i / 5)}));

    std::vector<Perception*> found;
    float sum = 0.0f;
    // One frame of load. The walkers move first, so the first light query of each is for a new
    // place and the second repeats it; the noises come before Advance.
    auto frame = [&](int n) {
        for (SceneObject* w : walkers)
        {
            w->SetPosition(w->GetPosition() + Vec3(0.01f, 0, 0.01f * static_cast<float>(n % 3)));
            sum += Lights().LuminanceAt(w).value;
            sum += Lights().LuminanceAt(w).value; // cached
        }
        // The same vector is passed in each frame, so that its storage can be reused; n % 20 moves
        // the footstep on to another walker.
        EmitNoise(runtime, StimulusNoise("Footstep", walkers[n % 20]->GetPosition(), 8, 0.5f), found);
        EmitNoise(runtime, "Bottle", {1, 0, 1}, 12, 0.9f);
        runtime.Advance(1.0 / 60.0);
    };
    // Thirty warm-up frames let each walker make a footstep at least once before anything is
    // counted. The counted frames go on from n = 30, so both modulo patterns continue unbroken.
    for (int n = 0; n < 30; ++n)
        frame(n);
    allocations.count = 0;
    allocations.counting = true;
    for (int n = 30; n < 130; ++n)
        frame(n);
    // Counting stops before the checks, which may allocate themselves.
    allocations.counting = false;
    EXPECT_EQ(allocations.count, 0);
    // Zero allocations would also hold if nothing had happened, so light must have been measured
    // and the bottle heard.
    EXPECT_GT(sum, 0.0f);
    EXPECT_GT(Hear(*guards[0]).GetIntensity("Bottle"), 0.0f);
}

} // namespace
} // namespace vigil
