/*
 * Drives a smelling sensor through a simulated clock and compares its traces, scores and marker
 * ids with values worked out by hand. Most tests drop markers around a nose, advance the world by
 * whole frames and then read the traces; CanSmell is asked directly about a stimulus instead, with
 * no marker and no frame. A marker's age over its duration gives a ratio, which widens its reach
 * (ratio times radius) while it weakens its strength (1 - ratio), and the expected numbers follow
 * from that. Table-driven tests build a new ScentWorld per case, so clock, markers and ids start
 * afresh.
 */
#include "perception/senses/ScentFixture.h"

#include "platform/runtime/Trace.h"

#include <optional>
#include <vector>

namespace vigil
{
namespace
{

using testing_support::ScentWorld;

const std::string BOOT = "Boot";
const std::string BLOOD = "Blood";

// The nose must stay declared above the sensor reference, because members are initialised in order
// and Smell(nose) needs the finished nose. Both use the ScentWorld base, which is constructed
// before them.
struct Smelling : ::testing::Test, ScentWorld
{
    Perception& nose = Nose("Guard", {0, 0, 0});
    SensorSmell& smell = Smell(nose);

    // Drops a marker of duration 10 from a source of its own at `position`.
    Scent* Drop(const std::string& tag, Vec3 position, float duration = 10.0f)
    {
        return Emit(Object("Source", position), tag, duration);
    }
};

TEST_F(Smelling, AMarkerIsSmelledOnceItsSpreadReachesTheNoseAndFadesAsItAges)
{
    // Defaults: radius 5, minimum 0, obstruction off, every frame. A marker of duration 10 two
    // units away spreads over ratio * 5 and scores (1 - 2 / reach) * (1 - ratio) within it.
    Scent* marker = Drop(BOOT, {2, 0, 0});
    struct Step
    {
        double time;
        std::optional<float> score; // none: no trace
    };
    // Times are absolute and must ascend, as the loop advances only by what is left to the next
    // one. They are multiples of the quarter-second frame, so each can be hit exactly.
    const Step steps[] = {
        {3.0, std::nullopt},                              // reach 1.5
        {4.0, std::nullopt},                              // reach exactly 2: score 0
        {4.5, (1.0f - 2.0f / 2.25f) * 0.55f},             // 0.0611
        {5.0, 0.1f},                                      // (1 - 2 / 2.5) * 0.5
        {7.5, (1.0f - 2.0f / 3.75f) * 0.25f},             // 0.1167
        {10.0, std::nullopt},                             // ratio 1: no strength left
        {10.25, std::nullopt},                            // expired
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        // Advances the remainder, for instance 0.5 seconds from 4.0 to 4.5. The assertion after it
        // ends the test if the clock lands elsewhere, since the scores hold only for the exact
        // time.
        Frames(step.time - Now());
        ASSERT_DOUBLE_EQ(Now(), step.time);
        if (step.score)
        {
            ASSERT_EQ(smell.Traces().size(), 1u);
            EXPECT_NEAR(smell.GetIntensity(BOOT), *step.score, 1e-5f);
            // The marker pointer is read only in steps that expect a score, the last at 7.5
            // seconds, while the marker still has time left. The later steps compare with the
            // "none" id and leave the pointer alone.
            EXPECT_EQ(smell.GetScentId(BOOT), marker->Id());
            EXPECT_EQ(smell.Traces()[0].Tag, BOOT);
        }
        else
        {
            EXPECT_TRUE(smell.Traces().empty());
            EXPECT_EQ(smell.GetScentId(BOOT), Scent::SCENT_ID_NONE);
        }
    }
}

TEST(SmellTraces, EachTagKeepsItsBestMarker)
{
    // Markers of duration 10 read at 2 seconds: ratio 0.2, reach 1, score 0.8 * (1 - d).
    struct Marker
    {
        // Points at one of the strings at the top of the file, which outlive the table.
        const std::string* tag;
        float distance;
    };
    struct Expect
    {
        const std::string* tag;
        float score;
        // Counts in the order of the case's own marker list, which is also the order they are
        // dropped in.
        int marker; // index of the traced marker
    };
    struct Case
    {
        const char* name;
        double min;
        std::vector<Marker> markers;
        std::vector<Expect> traces; // in trace order
        float overall;
        std::string mostIntense;
    };
    // In the first case the distances 0.625 and 0.375 score 0.8 * 0.375 = 0.3 and 0.8 * 0.625 =
    // 0.5, so marker 1 holds the trace. With the minimum at 0.25, a marker at 0.75 scores 0.2 and
    // is left out. Distance 1.5 lies beyond the reach of 1.
    const Case cases[] = {
        {"the better of two markers", 0, {{&BOOT, 0.625f}, {&BOOT, 0.375f}}, {{&BOOT, 0.5f, 1}}, 0.5f, BOOT},
        {"two tags", 0, {{&BOOT, 0.75f}, {&BLOOD, 0.25f}}, {{&BOOT, 0.2f, 0}, {&BLOOD, 0.6f, 1}}, 0.6f, BLOOD},
        {"equal scores keep the first found", 0, {{&BOOT, 0.5f}, {&BOOT, 0.5f}}, {{&BOOT, 0.4f, 0}}, 0.4f, BOOT},
        {"equal tags: the first trace is the most intense", 0, {{&BOOT, 0.5f}, {&BLOOD, 0.5f}},
         {{&BOOT, 0.4f, 0}, {&BLOOD, 0.4f, 1}}, 0.4f, BOOT},
        {"out of reach", 0, {{&BOOT, 1.5f}}, {}, 0.0f, ""},
        {"below the minimum", 0.25, {{&BOOT, 0.75f}}, {}, 0.0f, ""},
        {"the minimum keeps the stronger", 0.25, {{&BOOT, 0.75f}, {&BOOT, 0.375f}}, {{&BOOT, 0.5f, 1}}, 0.5f, BOOT},
        {"nothing around", 0, {}, {}, 0.0f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScentWorld world;
        Perception& nose = world.Nose("Guard", {0, 0, 0}, [&](SensorSmell& s) { s.m_MinIntensity = ConstantNumber(c.min); });
        SensorSmell& smell = ScentWorld::Smell(nose);
        std::vector<std::int32_t> ids;
        // Around the nose, each along an axis of its own, so equal distances are exactly equal.
        const Vec3 directions[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
        // There are four directions, so a case may hold at most four markers; a fifth would index
        // past the array.
        for (std::size_t i = 0; i < c.markers.size(); ++i)
        {
            const Vec3 at = directions[i] * c.markers[i].distance;
            // Real ids are kept in drop order, which lets an expectation name its marker by
            // position without knowing the id the manager hands out.
            ids.push_back(world.Emit(world.Object("Source", at), *c.markers[i].tag, 10.0f)->Id());
        }
        world.Frames(2.0);
        // Has to be an assertion that stops the test: the loop below indexes the traces by the
        // expected count.
        ASSERT_EQ(smell.Traces().size(), c.traces.size());
        for (std::size_t i = 0; i < c.traces.size(); ++i)
        {
            const Expect& e = c.traces[i];
            EXPECT_EQ(smell.Traces()[i].Tag, *e.tag);
            EXPECT_NEAR(smell.GetIntensity(*e.tag), e.score, 1e-5f);
            EXPECT_EQ(smell.GetScentId(*e.tag), ids[static_cast<std::size_t>(e.marker)]);
        }
        // Without a tag the intensity is that of the strongest trace, 0.6 in the "two tags" case,
        // and the most intense scent is its tag. With no traces they are 0 and an empty string. An
        // unknown tag likewise reads as 0 and the "none" id.
        EXPECT_NEAR(smell.GetIntensity(), c.overall, 1e-5f);
        EXPECT_EQ(smell.GetMostIntenseScent(), c.mostIntense);
        EXPECT_FLOAT_EQ(smell.GetIntensity("Never"), 0.0f);
        EXPECT_EQ(smell.GetScentId("Never"), Scent::SCENT_ID_NONE);
    }
}

TEST(SmellObstruction, ObstructionsBetweenMarkerAndNoseTakeFromTheScore)
{
    // A marker two units away read at 5 seconds of its 10 scores 0.1; a wall half-way damps it.
    struct Case
    {
        const char* name;
        bool useObstruction;
        double damping;
        int wallLayer;
        float score; // 0: no trace
    };
    // Damping is subtracted, not multiplied: 0.1 - 0.05 leaves 0.05, while 0.1 - 0.2 falls below
    // zero and gives no trace. Layer 2 is outside the mask because the default mask is -5, whose
    // bits are all set except bit 2.
    const Case cases[] = {
        {"obstruction off", false, 0.05, 0, 0.1f},
        {"damped", true, 0.05, 0, 0.05f},
        {"damped to nothing", true, 0.2, 0, 0.0f},
        {"wall outside the mask", true, 0.05, 2, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScentWorld world;
        Perception& nose = world.Nose("Guard", {0, 1, 0}, [&](SensorSmell& s) { s.m_UseObstruction.m_Enabled = c.useObstruction; });
        // Wall, nose and source share the height 1, so the line from marker to nose runs through
        // the wall's position.
        world.ScentWall("Bush", {1, 1, 0}, c.damping).SetLayer(c.wallLayer);
        world.Emit(world.Object("Source", {2, 1, 0}), BOOT, 10.0f);
        world.Frames(5.0);
        EXPECT_NEAR(ScentWorld::Smell(nose).GetIntensity(BOOT), c.score, 1e-5f);
        // A score used up by damping must remove the trace altogether; the intensity alone could
        // not tell a missing trace from one stored with 0.
        EXPECT_EQ(ScentWorld::Smell(nose).Traces().size(), c.score > 0 ? 1u : 0u);
    }
}

TEST(SmellStimulus, CanSmellWeighsDistanceIntensityObstructionDissipationAndMinimum)
{
    struct Case
    {
        const char* name;
        float distance;
        float radius;
        float dissipation;
        double min;
        double wallDamping; // below 0: no wall
        bool useObstruction;
        bool smelled;
    };
    // Intensity 1 throughout: the value is 1 - distance / radius, less the damping.
    const Case cases[] = {
        {"half way in", 1.5f, 3, 0, 0, -1, false, true},
        {"weaker than the dissipation", 1.5f, 3, 0.6f, 0, -1, false, false},
        {"as strong as the dissipation", 1.5f, 3, 0.5f, 0, -1, false, true},
        {"beyond its radius", 3.5f, 3, 0, 0, -1, false, false},
        {"exactly at its radius", 3, 3, 0, 0, -1, false, true},
        {"exactly at its radius with a minimum", 3, 3, 0, 0.1, -1, false, false},
        {"below the minimum", 1.5f, 3, 0, 0.6, -1, false, false},
        {"through a bush", 1.5f, 3, 0, 0, 0.3, true, true},
        {"through a bush, weaker than the dissipation", 1.5f, 3, 0.25f, 0, 0.3, true, false},
        {"the bush ignored with obstruction off", 1.5f, 3, 0.25f, 0, 0.3, false, true},
        {"no reach, right at its spot", 0, 0, 0, 0, -1, false, true},
        {"negative reach", 0, -1, 0, 0, -1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScentWorld world;
        Perception& nose = world.Nose("Guard", {0, 1, 0}, [&](SensorSmell& s) {
            s.m_UseObstruction.m_Enabled = c.useObstruction;
            s.m_MinIntensity = ConstantNumber(c.min);
        });
        // Only a negative damping means no wall; 0 would still place one that damps nothing.
        if (c.wallDamping >= 0)
            world.ScentWall("Bush", {c.distance / 2, 1, 0}, c.wallDamping);
        world.Manager().SetDissipation(c.dissipation);
        const StimulusScent stimulus("", {c.distance, 1, 0}, c.radius, 1.0f);
        // Asked without advancing a frame, so the answer comes from the stimulus and the settings,
        // not from an earlier run.
        EXPECT_EQ(ScentWorld::Smell(nose).CanSmell(stimulus), c.smelled);
        EXPECT_TRUE(ScentWorld::Smell(nose).Traces().empty()) << "testing a stimulus leaves no trace";
    }
    SensorSmell loose;
    EXPECT_FALSE(loose.CanSmell(StimulusScent("", {}, 3, 1))) << "a sensor of no perception smells nothing";
}

TEST(SmellFreshMarker, AMarkerDroppedAtTheNoseIsZeroOldAndSpreadsFromThere)
{
    // Whatever the frame length, the clock has run for a while and reads a time that a 32-bit
    // float cannot hold; a marker read in the frame it is dropped is still exactly 0 old, spreads
    // over nothing and scores 0 (a reach of 0 scores 0).
    const double frames[] = {0.1, 1.0 / 60.0, 1.0 / 30.0, 0.0173, 0.3, 1.0 / 7.0};
    for (const double frame : frames)
    {
        SCOPED_TRACE(frame);
        ScentWorld world;
        // Manual mode keeps the frames from running the sensor, so the traces read below come from
        // the explicit Run calls.
        Perception& nose = world.Nose("Guard", {0, 0, 0}, [](SensorSmell& s) { s.m_Update = UpdateMode::Manual; });
        SensorSmell& smell = ScentWorld::Smell(nose);
        // With a frame of 0.3 this puts the clock near 29.1 seconds before the marker is dropped.
        for (int i = 0; i < 97; ++i)
            world.runtime.Advance(frame);
        Scent* marker = world.Emit(world.Object("Source", {0, 0, 0}), BOOT, 10.0f);
        ASSERT_NE(marker, nullptr);
        // Compared exactly, without a tolerance: an age taken from a rounded drop time would give
        // a tiny ratio other than 0.
        EXPECT_EQ(marker->Ratio(), 0.0f);
        smell.Run();
        EXPECT_TRUE(smell.Traces().empty());

        // Then its spread grows with its age, and right at its centre it scores 1 - ratio.
        for (int i = 1; i <= 3; ++i)
        {
            world.runtime.Advance(frame);
            smell.Run();
            // For a frame of 0.3 and i = 3 the age is 0.9, the ratio 0.09 and the score 0.91.
            // Distance 0 takes nothing off, so only the ageing shows.
            const float ratio = static_cast<float>(i * frame / 10.0);
            EXPECT_NEAR(marker->Ratio(), ratio, 1e-5f);
            EXPECT_NEAR(smell.GetIntensity(BOOT), 1.0f - ratio, 1e-5f);
        }
    }
}

TEST(SmellTiming, TheUpdateModeDecidesWhenTracesAreRebuilt)
{
    struct Case
    {
        const char* name;
        UpdateMode mode;
        double interval;
        std::vector<float> runs; // perception times of the runs in the first 1.5 seconds
    };
    // An interval of 1 runs at 0.25, as the last update time starts far in the past, and next at
    // 0.25 + 1 = 1.25. The third run would be due at 2.25, after the six frames end at 1.5.
    const Case cases[] = {
        {"every frame", UpdateMode::EveryFrame, 1, {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f}},
        {"interval 1: at the first frame, then once the interval has passed", UpdateMode::Interval, 1, {0.25f, 1.25f}},
        {"interval 0.5", UpdateMode::Interval, 0.5, {0.25f, 0.75f, 1.25f}},
        {"manual: never by the clock", UpdateMode::Manual, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScentWorld world;
        Perception& nose = world.Nose("Guard", {0, 0, 0}, [&](SensorSmell& s) {
            s.m_Update = c.mode;
            s.m_Interval = ConstantNumber(c.interval);
        });
        SensorSmell& smell = ScentWorld::Smell(nose);
        world.Emit(world.Object("Source", {0, 0, 0}), BOOT, 10.0f); // right at the nose
        std::vector<float> runs;
        for (int frame = 0; frame < 6; ++frame)
        {
            const float before = smell.m_LastUpdateTime;
            world.runtime.Advance(ScentWorld::FRAME);
            // A changed update time is the sign that the sensor ran in this frame. Comparing
            // traces would not do, because a run next to the same marker leaves one trace again.
            if (smell.m_LastUpdateTime != before)
            {
                runs.push_back(smell.m_LastUpdateTime);
                EXPECT_EQ(smell.Traces().size(), 1u);
            }
        }
        EXPECT_EQ(runs, c.runs);

        // Run works only in Manual mode: away from the marker it would clear the traces.
        const bool manual = c.mode == UpdateMode::Manual;
        EXPECT_EQ(smell.Traces().empty(), manual);
        // Far from the marker a real run would find nothing. The clock-driven modes must therefore
        // still hold their trace after Run, which shows that the call was ignored.
        nose.GetObject().SetPosition({100, 0, 0});
        smell.Run();
        EXPECT_EQ(smell.Traces().empty(), manual);
        if (manual)
        {
            // The traces were empty before and after, so only the update time, six frames of 0.25,
            // proves that the manual Run took place.
            EXPECT_FLOAT_EQ(smell.m_LastUpdateTime, 1.5f);
        }
    }
}

TEST_F(Smelling, ManualTracesStayUntilTheNextRunEvenWhenTheirMarkerExpired)
{
    smell.m_Update = UpdateMode::Manual;
    Scent* marker = Drop(BOOT, {1, 0, 0}, 2.0f);
    // Copied while the marker is live, because the comparison below happens at 2.5 seconds, after
    // its duration of 2 has passed.
    const std::int32_t id = marker->Id();
    Frames(1.0); // ratio 0.5, reach 2.5: (1 - 1 / 2.5) * 0.5
    EXPECT_TRUE(smell.Traces().empty());
    smell.Run();
    EXPECT_NEAR(smell.GetIntensity(BOOT), 0.3f, 1e-5f);
    Frames(1.5);
    EXPECT_EQ(smell.GetScentId(BOOT), id) << "unchanged between runs";
    EXPECT_EQ(Manager().GetScent(BOOT, id), nullptr) << "readers resolve the expired marker to none";
    smell.Run();
    EXPECT_TRUE(smell.Traces().empty());
}

TEST_F(Smelling, ChangedTracesAreRecordedWhenTracing)
{
    struct Line
    {
        std::string event;
        std::string tag;
        double intensity;
        std::int64_t scent;
    };
    std::vector<Line> lines;
    // Each entry is flattened into a Line. std::get throws if a field holds another type, so this
    // also pins the types of the three fields.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& entry) {
        Line line{entry.event, "", 0.0, 0};
        EXPECT_EQ(entry.object, "Guard");
        for (const auto& [name, value] : entry.fields)
        {
            if (name == "tag")
                line.tag = std::get<std::string>(value);
            else if (name == "intensity")
                line.intensity = std::get<double>(value);
            else if (name == "marker")
                line.scent = std::get<std::int64_t>(value);
        }
        lines.push_back(line);
    });
    Drop(BOOT, {1, 0, 0}, 4.0f); // reaches the nose once its spread passes 1
    // At 0.75 seconds the spread is 5 * 0.1875 = 0.9375, short of the nose; at 1.0 it is 1.25. The
    // runs at 1.25 and 1.5 change the intensity but not the marker, and add no line.
    Frames(1.5);
    ASSERT_EQ(lines.size(), 1u) << "the same marker ageing is no change";
    EXPECT_EQ(lines[0].event, "EventSmell");
    EXPECT_EQ(lines[0].tag, BOOT);
    EXPECT_NEAR(lines[0].intensity, (1.0 - 1.0 / 1.25) * 0.75, 1e-5); // first smelled at 1 second
    EXPECT_EQ(lines[0].scent, 1); // the pool's first marker

    Drop(BOOT, {0, 0, 0}, 4.0f); // right at the nose: better at once
    // One frame later the new marker has a ratio of 0.25 / 4 = 0.0625 and scores 0.9375, against
    // about 0.31 for the older one, so the trace changes hands.
    Frames(ScentWorld::FRAME);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].event, "EventSmell");
    EXPECT_EQ(lines[1].scent, 2);
    EXPECT_NEAR(lines[1].intensity, 1.0 - 0.0625, 1e-5);

    Frames(4.0); // the near marker reaches ratio 1 at 5.5 seconds: nothing left to smell
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].event, "EventSmellLost");
    EXPECT_EQ(lines[2].tag, BOOT);
    EXPECT_EQ(lines[2].scent, 2);
    EXPECT_TRUE(smell.Traces().empty());
}

TEST_F(Smelling, ACopyTakesTheSettingsButNoTracesAndListsTheFieldsInOrder)
{
    struct Names : FieldVisitor
    {
        std::vector<std::string> names;
        void Visit(std::string_view name, FieldType, void*) override { names.emplace_back(name); }
    };
    // These values differ from the defaults checked at the end for the update mode and
    // obstruction, so a copy that merely kept its defaults would fail.
    smell.m_Update = UpdateMode::Interval;
    smell.m_Interval = ConstantNumber(0.5);
    smell.m_Radius = ConstantNumber(7);
    smell.m_UseObstruction = {true, 12};
    smell.m_MinIntensity = ConstantNumber(0.125);
    Drop(BOOT, {0, 0, 0});
    Frames(1.0);
    // Makes sure the original has a trace; otherwise the copy's empty list would prove nothing.
    ASSERT_FALSE(smell.Traces().empty());

    const SensorSmell copy(smell);
    EXPECT_EQ(copy.Title(), "Smell");
    // The copy belongs to no perception, so its numbers are evaluated with the arguments of the
    // original's nose.
    EXPECT_EQ(copy.m_Update, UpdateMode::Interval);
    EXPECT_DOUBLE_EQ(copy.m_Interval.Get(nose.Args()), 0.5);
    EXPECT_DOUBLE_EQ(copy.m_Radius.Get(nose.Args()), 7);
    EXPECT_TRUE(copy.m_UseObstruction.m_Enabled);
    EXPECT_EQ(copy.m_UseObstruction.m_Mask, 12);
    EXPECT_DOUBLE_EQ(copy.m_MinIntensity.Get(nose.Args()), 0.125);
    EXPECT_TRUE(copy.Traces().empty());
    // The time of the original's last run is not taken over: the copy counts as never having run.
    EXPECT_FLOAT_EQ(copy.m_LastUpdateTime, -999.0f);

    Names names;
    SensorSmell fresh;
    // The whole list is compared, so adding, renaming or reordering a described field fails here.
    fresh.Describe(names);
    EXPECT_EQ(names.names, (std::vector<std::string>{"IsEnabled", "Breakpoint", "m_Update", "m_Interval", "m_Radius",
                                                     "m_UseObstruction", "m_MinIntensity"}));
    EXPECT_EQ(fresh.m_Update, UpdateMode::EveryFrame);
    EXPECT_FALSE(fresh.m_UseObstruction.m_Enabled);
    EXPECT_EQ(fresh.m_UseObstruction.m_Mask, -5);
}

} // namespace
} // namespace vigil
