// Interaction spots: events only on a real change, read from a level file and switched by its timeline.
#include "level_fixture.h"

#include "platform/runtime/Trace.h"
#include "platform/scripting/InteractionSpot.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Records spot changes in two independent ways, as trace lines and as event counts, so that a test
// can compare both with the calls it made.
class SpotLevel : public LevelTest
{
protected:
    SpotLevel()
    {
        // Subscribed before a level is loaded, so no later entry is missed. An EventSpot entry
        // must have a bool as its first field, since std::get throws on another type: Door with
        // true becomes "Door on".
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event == "EventSpot")
                lines.push_back(e.object + (std::get<bool>(e.fields[0].second) ? " on" : " off"));
        });
    }
    // Null stands both for an unknown object and for an object without the component.
    InteractionSpot* Spot(const std::string& name)
    {
        SceneObject* object = Find(name);
        return object != nullptr ? object->GetComponent<InteractionSpot>() : nullptr;
    }
    // Call it after Load, once per spot: the counters start from the state the level gave, and a
    // second call would count each change twice.
    void Count(InteractionSpot& spot)
    {
        spot.EventOnActivate.Add([this] { ++activations; });
        spot.EventOnDeactivate.Add([this] { ++deactivations; });
    }

    std::vector<std::string> lines;
    int activations = 0;
    int deactivations = 0;
};

TEST_F(SpotLevel, EventsComeOnlyWhenTheStateChanges)
{
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Door", "components": [{"type": "InteractionSpot", "m_Active": false}]}]})"))
        << error;
    InteractionSpot* spot = Spot("Door");
    ASSERT_NE(spot, nullptr);
    EXPECT_FALSE(spot->IsSpotActive());
    Count(*spot);
    // The spot starts inactive, so of these four calls the first and third change nothing. The
    // second gives the one activation and the fourth the one deactivation.
    spot->SetSpotActive(false);
    spot->SetSpotActive(true);
    spot->SetSpotActive(true);
    spot->SetSpotActive(false);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Door on", "Door off"}));
}

TEST_F(SpotLevel, TheTimelineSwitchesASpot)
{
    // Door leaves out m_Active and starts active: the entry at 0.1 is the one deactivation, the
    // one at 0.2 repeats it without an event, and the one at 0.3 activates.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "objects": [{"name": "Door", "components": [{"type": "InteractionSpot"}]},
        {"name": "Crate"}],
        "timeline": [{"t": 0.1, "do": "setSpot", "object": "Door", "active": false},
                     {"t": 0.2, "do": "setSpot", "object": "Door", "active": false},
                     {"t": 0.3, "do": "setSpot", "object": "Door", "active": true}]})"))
        << error;
    Count(*Spot("Door"));
    runtime.Simulate(0.4, 0.1);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 1);
    EXPECT_TRUE(Spot("Door")->IsSpotActive());

    struct Case
    {
        // Raw JSON of the single timeline entry, also used to label a failure.
        const char* entry;
        const char* message;
    };
    // Both faults are found while loading, before any frame runs.
    const std::vector<Case> cases = {
        {R"({"t": 1, "do": "setSpot", "object": "Crate", "active": true})",
         "level.json: /timeline/0/object: object \"Crate\" has no InteractionSpot"},
        {R"({"t": 1, "do": "setSpot", "object": "Door"})", "level.json: /timeline/0: missing \"active\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "Door", "components": [{"type": "InteractionSpot"}]}, {"name": "Crate"}], "timeline": [)") +
                          c.entry + "]}"));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
} // namespace vigil::test
