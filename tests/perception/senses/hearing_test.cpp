/*
 * Follows a noise from emission to memory. EmitNoise offers it to perceptions in range, and the
 * hear sensor reports it as received, stores its intensity by tag, and reports it as heard if it
 * passes the din and the intensity window. The fixture's guard stands 9 from the origin and logs
 * both events as text, so their order can be compared. Reception happens inside the Emit call;
 * frames are needed only for fading and for dropping old gizmo noises.
 */
#include "perception/senses/SensesFixture.h"

#include "perception/senses/EmitNoise.h"
#include "platform/runtime/Trace.h"

#include <cstdio>

namespace vigil
{
namespace
{

using testing_support::SensesWorld;

// "receive Step 0.5", "hear Step" for every hearing event of a listener.
struct HearLog
{
    std::vector<std::string> lines;
    void Attach(SensorHear& hear)
    {
        // The listeners hold this log's address, so it must stay in place while the sensor can
        // still raise events.
        hear.EventReceiveNoise.Add([this](const std::string& tag, float i) {
            char buffer[64];
            // %g prints six significant digits, which hides float rounding: a damped 1 - 0.3 - 0.3
            // reads as 0.4.
            std::snprintf(buffer, sizeof buffer, "receive %s %g", tag.c_str(), static_cast<double>(i));
            lines.emplace_back(buffer);
        });
        hear.EventHearNoise.Add([this](const std::string& tag) { lines.push_back("hear " + tag); });
    }
};

struct Listening : SensesWorld
{
    // Just inside the default emission radius of 10; the far listener at 11 in the first test is
    // just outside it.
    Perception& guard = Listener("Guard", {9, 0, 0});
    HearLog heard;

    Listening() { heard.Attach(Hear(guard)); }
    void Emit(const char* tag, float intensity, Vec3 at = {}, float radius = 10)
    {
        EmitNoise(runtime, tag, at, radius, intensity);
    }
    void Frames(double seconds) { runtime.Simulate(seconds, 0.02); }
};

TEST_F(Listening, ANoiseInRangeIsReceivedHeardAndFades)
{
    Perception& far = Listener("Far", {11, 0, 0});
    HearLog farHeard;
    farHeard.Attach(Hear(far));

    Emit("Bottle", 0.5f, {0, 0, 1});
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"receive Bottle 0.5", "hear Bottle"}));
    EXPECT_TRUE(farHeard.lines.empty());
    SensorHear& hear = Hear(guard);
    EXPECT_FLOAT_EQ(hear.GetIntensity("Bottle"), 0.5f);
    EXPECT_EQ(hear.LastNoiseReceived().Tag(), "Bottle");
    Frames(0.5);
    // The fade is linear and does not scale with the noise's strength: half a second at the
    // default decay time of 2 takes 0.25 from 0.5. A further second would take 0.5 more, so the
    // level stops at 0.
    EXPECT_NEAR(hear.GetIntensity("Bottle"), 0.25f, 1e-5f);
    Frames(1.0);
    EXPECT_FLOAT_EQ(hear.GetIntensity("Bottle"), 0.0f); // never below 0
    EXPECT_EQ(hear.GetPositionLastHeard("Bottle"), Vec3(0, 0, 1)); // the entry stays, with its position
    EXPECT_FLOAT_EQ(hear.GetIntensity("Never"), 0.0f);
}

TEST_F(Listening, AudibilityAgainstTheDinAndTheIntensityWindow)
{
    struct Case
    {
        const char* name;
        float globalDin;
        double min;
        double max;
        float intensity;
        bool heard;
    };
    // Both ends of the window and the din itself are inclusive. With a din of -0.5 and a minimum
    // of -1, even an intensity of 0 passes.
    const Case cases[] = {
        {"quiet room", 0.0f, 0, 1, 0.5f, true},
        {"drowned by the din", 0.75f, 0, 1, 0.5f, false},
        {"exactly the din", 0.75f, 0, 1, 0.75f, true},
        {"louder than the window", 0.0f, 0, 1, 1.2f, false},
        {"at the window's top", 0.0f, 0, 1, 1.0f, true},
        {"at the window's bottom", 0.0f, 0.3, 1, 0.3f, true},
        {"below the window", 0.0f, 0.3, 1, 0.29f, false},
        {"negative din hears silence", -0.5f, -1, 1, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SensorHear& hear = Hear(guard);
        hear.m_MinIntensity = ConstantNumber(c.min);
        hear.m_MaxIntensity = ConstantNumber(c.max);
        Hearing().SetGlobalDin(c.globalDin);
        EXPECT_EQ(hear.CanHearStimulusIntensity(c.intensity), c.heard);

        heard.lines.clear();
        // The case name serves as the tag, so the check on the last noise below cannot be
        // satisfied by a noise from an earlier case.
        Emit(c.name, c.intensity);
        ASSERT_FALSE(heard.lines.empty());
        EXPECT_EQ(heard.lines.size(), c.heard ? 2u : 1u); // received either way
        // An unheard noise leaves the previous one in place, so its tag must not appear here.
        EXPECT_EQ(hear.LastNoiseReceived().Tag() == c.name, c.heard);
    }
}

TEST_F(Listening, MemoryFollowsEveryReceivedNoiseHeardOrNot)
{
    SensorHear& hear = Hear(guard);
    Emit("Step", 0.4f, {1, 0, 0});
    // From here on every emission is drowned; the first "Step" at 0.4 stays the only one heard. No
    // frames run, so nothing fades between the checks.
    Hearing().SetGlobalDin(0.9f);
    Emit("Step", 0.8f, {2, 0, 0});
    Emit("Step", 0.3f, {3, 0, 0});
    Emit("Hiss", 0.6f, {4, 0, 0});
    // Intensity and position come from different emissions: 0.8 is the strongest, at x = 2, while
    // the position is that of the later one at x = 3.
    EXPECT_FLOAT_EQ(hear.GetIntensity("Step"), 0.8f); // the strongest, though drowned
    EXPECT_EQ(hear.GetPositionLastHeard("Step"), Vec3(3, 0, 0)); // the last, though drowned
    EXPECT_FLOAT_EQ(hear.HighestIntensity(), 0.8f);
    EXPECT_EQ(hear.LastNoiseReceived().Tag(), "Step"); // only heard noises replace it
    EXPECT_FLOAT_EQ(hear.LastNoiseReceived().Intensity(), 0.4f);
    EXPECT_EQ(hear.Noises().size(), 2u);
}

TEST_F(Listening, ObstructionsDampWhatArrivesButNotTheRecordOfWhatWasEmitted)
{
    SensorHear& hear = Hear(guard);
    hear.m_UseObstruction.m_Enabled = true;
    // Both bushes lie between the origin and the guard, and their noise damping adds up: 1 - 0.3 -
    // 0.3 = 0.4. The values for sight and scent play no part.
    Obstruct(Wall("BushA", {3, 0, 0}), 1, 0.3, 0);
    Obstruct(Wall("BushB", {6, 0, 0}), 1, 0.3, 0);
    Emit("Bottle", 1.0f);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"receive Bottle 0.4", "hear Bottle"}));
    EXPECT_FLOAT_EQ(hear.GetIntensity("Bottle"), 0.4f);
    // The last noise keeps the intensity it was emitted with, unlike the memory read above.
    EXPECT_FLOAT_EQ(hear.LastNoiseReceived().Intensity(), 1.0f);

    // Damped below zero: received at its negative intensity, remembered as 0, not heard.
    Obstruct(Wall("Door", {7, 0, 0}), 1, 0.6, 0);
    heard.lines.clear();
    Emit("Knock", 0.9f);
    // Three obstructions now damp it: 0.9 - 0.3 - 0.3 - 0.6 = -0.3.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"receive Knock -0.3"}));
    EXPECT_FLOAT_EQ(hear.GetIntensity("Knock"), 0.0f);

    // With the option off, obstructions are ignored.
    hear.m_UseObstruction.m_Enabled = false;
    EXPECT_FLOAT_EQ(hear.GetStimulusIntensity(StimulusNoise("Knock", {}, 10, 0.9f)), 0.9f);
}

TEST_F(Listening, FadingFollowsTheDecayTimeOnThePerceptionsClock)
{
    struct Case
    {
        double decay;
        double seconds;
        float expected;
    };
    // What remains of a full noise is 1 - seconds / decay, with 0 as the floor: 0.2 seconds at a
    // decay of 0.5 leaves 0.6, and 3 seconds at a decay of 2 leaves 0.
    const Case cases[] = {{2, 0.5, 0.75f}, {1, 0.5, 0.5f}, {4, 1.0, 0.75f}, {0.5, 0.2, 0.6f}, {2, 3.0, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "decay " << c.decay << " after " << c.seconds);
        Perception& p = Listener("Ear", {0, 0, 0}, [&](SensorHear& h) { h.m_DecayTime = ConstantNumber(c.decay); });
        // The radius of 0.5 reaches the listener at the origin but not the fixture's guard at 9.
        EmitNoise(runtime, "Tone", {0, 0, 0}, 0.5f, 1.0f);
        Frames(c.seconds);
        EXPECT_NEAR(Hear(p).GetIntensity("Tone"), c.expected, 1e-4f);
        p.GetObject().SetActive(false);
    }
}

TEST_F(Listening, AnInactiveSensorStillHearsButDoesNotFadeAndADisabledOneIsSkipped)
{
    SensorHear& hear = Hear(guard);
    // The two switches differ: Active stops the sensor's update, and with it the fading, while
    // IsEnabled decides whether it receives noises.
    hear.Active = false;
    Emit("Bell", 0.6f);
    EXPECT_EQ(heard.lines.size(), 2u);
    Frames(1.0);
    EXPECT_FLOAT_EQ(hear.GetIntensity("Bell"), 0.6f);

    hear.IsEnabled = false;
    heard.lines.clear();
    Emit("Bell", 0.6f);
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(Listening, TheDefaultPerceptionHearsAndDisabledPerceptionsAreNotOffered)
{
    Perception& plain = Object("Plain", {1, 0, 0}).AddComponent<Perception>();
    // No sensors were set up on this perception, so the hearing sensor comes from its defaults.
    ASSERT_NE(plain.GetSensor<SensorHear>(), nullptr);
    Emit("Shout", 0.7f);
    EXPECT_FLOAT_EQ(plain.GetSensor<SensorHear>()->GetIntensity("Shout"), 0.7f);

    guard.SetEnabled(false);
    heard.lines.clear();
    Emit("Shout", 0.7f);
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(Listening, AListenerMayEmitWhileHearingAndTheOuterEmissionCarriesOn)
{
    // The guard answers every "Call" with an "Echo" that both guards hear.
    Perception& other = Listener("Other", {8, 0, 0});
    HearLog otherHeard;
    otherHeard.Attach(Hear(other));
    Hear(guard).EventHearNoise.Add([&](const std::string& tag) {
        // The guard hears its own echo too; without this test each echo would set off another
        // without end.
        if (tag == "Call")
            EmitNoise(runtime, "Echo", {9, 0, 0}, 5, 0.5f);
    });
    Emit("Call", 0.6f);
    // The echo runs to completion inside the guard's handler, before the outer emission reaches
    // the other listener, so it is logged first. The call still arriving shows that the nested
    // emission did not disturb the outer one.
    EXPECT_EQ(otherHeard.lines, (std::vector<std::string>{"receive Echo 0.5", "hear Echo", "receive Call 0.6", "hear Call"}));
}

TEST_F(Listening, TheGlobalDinIsAnnouncedOnEveryWriteAndStoredAsGiven)
{
    int changes = 0;
    Hearing().EventChangeGlobalDin.Add([&] { ++changes; });
    Hearing().SetGlobalDin(0.3f);
    Hearing().SetGlobalDin(0.3f);
    Hearing().SetGlobalDin(-0.2f);
    // Writing the same value again still counts as a change, and the negative value is stored
    // without clamping.
    EXPECT_EQ(changes, 3);
    EXPECT_FLOAT_EQ(Hearing().GlobalDin(), -0.2f);

    std::vector<double> traced;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        if (e.event == "EventChangeGlobalDin")
            traced.push_back(std::get<double>(e.fields.at(0).second));
    });
    Hearing().SetGlobalDin(0.5f);
    EXPECT_EQ(traced, (std::vector<double>{0.5}));
}

TEST_F(Listening, RecentNoisesAreKeptForDrawingOnlyWhenAsked)
{
    Emit("Bottle", 0.5f);
    EXPECT_TRUE(Hearing().GizmoNoises().empty()); // as in a player build
    Hearing().RecordGizmos = true;
    // Recording starts with this noise; the one emitted before the switch is not added later.
    Emit("Bottle", 0.5f, {1, 0, 2}, 4);
    Frames(0.5);
    Emit("Step", 0.2f);
    ASSERT_EQ(Hearing().GizmoNoises().size(), 2u);
    EXPECT_EQ(Hearing().GizmoNoises()[0].Position, Vec3(1, 0, 2));
    EXPECT_FLOAT_EQ(Hearing().GizmoNoises()[0].Radius, 4.0f);
    Frames(0.6);
    // At 1.1 seconds the bottle is past the limit, while the step is 0.6 seconds old and stays.
    EXPECT_EQ(Hearing().GizmoNoises().size(), 1u); // the first is over a second old
}

TEST_F(Listening, ACopiedGuardHearsWithTheSameSettingsAndAnEmptyMemory)
{
    Hear(guard).m_DecayTime = ConstantNumber(7);
    // Gives the original something to remember, so that an empty memory in the copy means it was
    // not carried over.
    Emit("Bottle", 0.5f);
    SceneObject& copy = runtime.GetScene().Instantiate(guard.GetObject());
    SensorHear& copied = *copy.GetComponent<Perception>()->GetSensor<SensorHear>();
    // 7 differs from the default of 2, so the copy can only have it from the original.
    EXPECT_FLOAT_EQ(copied.DecayTime(), 7.0f);
    EXPECT_TRUE(copied.Noises().empty());
    EXPECT_EQ(copied.LastNoiseReceived().Tag(), "");
}

} // namespace
} // namespace vigil
