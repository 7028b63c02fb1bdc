/*
 * Tests the trace entries that writes to global variables produce: how each kind of value is
 * recorded, and whether a write counts as a change or as a tick. Both tests listen to the Trace
 * service, write through GlobalVariables and compare what arrived by the time Set returned,
 * without running a frame.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Every kind of value a variable holds is traced as what it is: no kind reads as nothing.
TEST(VariableTrace, EachKindOfValueIsTracedAsItReads)
{
    Runtime runtime{1};
    SceneObject& coin = runtime.GetScene().CreateObject("Coin");
    SceneObject& gone = runtime.GetScene().CreateObject("Gone");
    // The reference has to be taken while the object exists. FlushDestroyed then completes the
    // destruction at once, so the case below holds a reference to an object that is gone.
    const Ref<SceneObject> goneRef(gone);
    runtime.GetScene().Destroy(gone);
    runtime.GetScene().FlushDestroyed();
    std::vector<TraceEntry> entries;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) { entries.push_back(e); });
    VariableSet& globals = runtime.Service<GlobalVariables>().Names();

    struct Case
    {
        const char* name;
        VariableValue value;
        TraceValue traced;
    };
    // The type of the traced value counts as well as its content: 3.0 is recorded as an integer
    // and 0.25 as a double, while vectors, rotations, colours and objects become text. A destroyed
    // object gives an empty text.
    const Case cases[] = {
        {"whole", 3.0, std::int64_t{3}},
        {"fraction", 0.25, 0.25},
        {"flag", true, true},
        {"text", std::string("tr"), std::string("tr")},
        {"point", Vec3{1.5f, 0, -2}, std::string("(1.5, 0, -2)")},
        {"rotation", Quat::Euler(0, 90, 0), std::string("(0, 90, 0)")},
        {"colour", Rgba(1, 0.5f, 0, 0.25f), std::string("(1, 0.5, 0, 0.25)")},
        {"object", Ref<SceneObject>(coin), std::string("Coin")},
        {"destroyed", goneRef, std::string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        entries.clear();
        globals.Set(c.name, c.value);
        // One write must give exactly one entry; the assertion also guards the access to
        // entries[0] below.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].event, "EventVariableChange");
        // The value is expected in the last field of the entry, so a field added after it would
        // break this check.
        EXPECT_EQ(entries[0].fields.back().second, c.traced);
    }
}

// A store made inside EveryFrameWrites is a tick; the same store outside it, or once it closed, a change.
TEST(VariableTrace, StoresOfPerFrameWorkAreTicks)
{
    Runtime runtime{1};
    std::vector<std::string> events;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) { events.push_back(e.event); });
    VariableSet& globals = runtime.Service<GlobalVariables>().Names();
    globals.Set("fuse", 4.0);
    {
        const EveryFrameWrites counting(runtime);
        globals.Set("fuse", 3.98);
        {
            // Closing the inner scope must not end the outer one: 3.94, written between the two
            // closings, is still a tick, and only 0.0 after both is a change again.
            const EveryFrameWrites nested(runtime);
            globals.Set("fuse", 3.96);
        }
        globals.Set("fuse", 3.94);
    }
    globals.Set("fuse", 0.0);
    EXPECT_EQ(events, (std::vector<std::string>{"EventVariableChange", "EventVariableTick", "EventVariableTick",
                                                "EventVariableTick", "EventVariableChange"}));
}

} // namespace
} // namespace vigil
