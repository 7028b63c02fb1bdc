/*
 * Checks how much noise and scent is lost between a stimulus and a receiver, and how camouflage
 * damps sight. The path tests cast from a fixed point to a receiver 8 units along x and sum the
 * dampings of the obstructions crossed. No test advances a frame, so each change must show in the
 * very next call.
 */
#include "perception/senses/SensesFixture.h"

#include "perception/senses/Camouflage.h"
#include "platform/physics/PhysicsQuery.h"

namespace vigil
{
namespace
{

using testing_support::NumberByTarget;
using testing_support::SensesWorld;

struct Obstructions : SensesWorld
{
    // Receiver and stimulus share y = 1 and z = 0, so a wall centred there with x between 0 and 8
    // is on the path.
    SceneObject& receiver = Object("Receiver", {8, 1, 0});
    const Vec3 noise{0, 1, 0};

    float Noise(std::uint32_t mask = DEFAULT_RAYCAST_LAYERS) { return Obstruction::GetNoiseDamp(noise, &receiver, mask); }
    float Scent(std::uint32_t mask = DEFAULT_RAYCAST_LAYERS) { return Obstruction::GetScentDamp(noise, &receiver, mask); }
};

TEST_F(Obstructions, PathsSumTheObstructionsTheyCrossAndIgnorePlainColliders)
{
    EXPECT_FLOAT_EQ(Noise(), 0.0f); // nothing in between

    // The three numbers damp sight, noise and scent in that order; two bushes give 0.3 + 0.3 for
    // noise and 0.2 + 0.2 for scent.
    Obstruct(Wall("BushA", {2, 1, 0}), 1, 0.3, 0.2);
    Obstruct(Wall("BushB", {5, 1, 0}), 1, 0.3, 0.2);
    EXPECT_NEAR(Noise(), 0.6f, 1e-6f);
    EXPECT_NEAR(Scent(), 0.4f, 1e-6f);

    // A plain wall blocks sight, not noise or scent: it adds nothing.
    Wall("Concrete", {6.5f, 1, 0});
    EXPECT_NEAR(Noise(), 0.6f, 1e-6f);
}

TEST_F(Obstructions, TriggersCountAndDisabledOrMaskedObstructionsDoNot)
{
    // The last argument of Wall makes the collider a trigger, which the path must still count.
    Obstruction& curtain = Obstruct(Wall("Curtain", {3, 1, 0}, {0.2f, 4, 4}, true), 0.4, 0.25, 0.5);
    EXPECT_FLOAT_EQ(Noise(), 0.25f);
    EXPECT_FLOAT_EQ(Scent(), 0.5f);

    curtain.GetObject().SetLayer(2); // outside the default mask
    EXPECT_FLOAT_EQ(Noise(), 0.0f);
    EXPECT_FLOAT_EQ(Noise(ALL_LAYERS), 0.25f);

    curtain.SetEnabled(false);
    EXPECT_FLOAT_EQ(Noise(ALL_LAYERS), 0.0f);
    EXPECT_FLOAT_EQ(curtain.GetSightDamp(&receiver), 0.0f);
}

TEST_F(Obstructions, AReceiverOnTheStimulusOrInsideAnObstructionGetsNothingFromIt)
{
    Obstruct(Wall("Bush", {4, 1, 0}), 1, 0.3, 0.3);
    EXPECT_FLOAT_EQ(Obstruction::GetNoiseDamp(receiver.GetPosition(), &receiver, ALL_LAYERS), 0.0f);
    // Without a receiver there is no path, so the bush costs nothing.
    EXPECT_FLOAT_EQ(Obstruction::GetNoiseDamp(noise, nullptr, ALL_LAYERS), 0.0f);
    // The ray starts inside the bush, which therefore does not count.
    EXPECT_FLOAT_EQ(Obstruction::GetNoiseDamp({4, 1, 0}, &receiver, ALL_LAYERS), 0.0f);
}

TEST_F(Obstructions, DampingIsReadForTheObserverAskingAndOnlyOnTheHitObject)
{
    SceneObject& bush = Wall("Bush", {4, 1, 0});
    Obstruction& obstruction = bush.AddConfiguredComponent<Obstruction>([](Obstruction& o) {
        auto byTarget = std::make_unique<NumberByTarget>();
        byTarget->values = {{"Receiver", 0.7}, {"Other", 0.1}};
        o.m_NoiseDamping.SetKind(std::move(byTarget));
    });
    // The path to this object slants, passing z = 0.5 at x = 4, and still crosses the bush.
    SceneObject& other = Object("Other", {8, 1, 1});
    EXPECT_FLOAT_EQ(Noise(), 0.7f);
    EXPECT_FLOAT_EQ(Obstruction::GetNoiseDamp(noise, &other, ALL_LAYERS), 0.1f);
    EXPECT_FLOAT_EQ(obstruction.GetNoiseDamp(&other), 0.1f);

    // An obstruction on a parent does not make its child's collider an obstruction.
    SceneObject& hedge = Object("Hedge", {0, 0, 0});
    Obstruct(hedge, 1, 0.5, 0.5);
    // The leaves lie on the path but carry no Obstruction themselves. If the parent's counted, the
    // sum would be 0.7 + 0.5.
    Wall("HedgeLeaves", {6, 1, 0}).SetParent(&hedge);
    EXPECT_FLOAT_EQ(Noise(), 0.7f);
}

TEST_F(Obstructions, CamouflageDependsOnTheObserverAndStopsWhenDisabled)
{
    SceneObject& player = Object("Player", {0, 0, 0});
    Camouflage& cloak = player.AddConfiguredComponent<Camouflage>([](Camouflage& c) {
        auto byTarget = std::make_unique<NumberByTarget>();
        // Values go by the observer's name; distance plays no part.
        byTarget->values = {{"Near", 0.2}, {"Far", 0.6}};
        c.m_SightDamping.SetKind(std::move(byTarget));
    });
    SceneObject& nearGuard = Object("Near", {2, 0, 0});
    SceneObject& farGuard = Object("Far", {9, 0, 0});
    EXPECT_FLOAT_EQ(cloak.GetSightDamp(&nearGuard), 0.2f);
    EXPECT_FLOAT_EQ(cloak.GetSightDamp(&farGuard), 0.6f);
    EXPECT_FLOAT_EQ(Object("Plain", {}).AddComponent<Camouflage>().GetSightDamp(&nearGuard), 0.5f); // default
    cloak.SetEnabled(false);
    // Disabled camouflage damps nothing, rather than falling back to the default of 0.5.
    EXPECT_FLOAT_EQ(cloak.GetSightDamp(&nearGuard), 0.0f);
}

} // namespace
} // namespace vigil
