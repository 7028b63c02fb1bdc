// The timeline's input actions: checked when the level loads, then played into the Input service
// by the headless backend.
#include "platform/input/Input.h"
#include "platform/level/level_fixture.h"
#include "platform/runtime/Trace.h"
#include "support/TraceLine.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// The text lands inside the timeline array as it stands, so it may hold one entry or several with
// commas between them. Navigation is turned off because the lone Player has no collider to build a
// mesh from.
std::string LevelWith(const std::string& timeline)
{
    return R"({"navigation": {"enabled": false}, "objects": [{"name": "Player"}], "timeline": [)" + timeline + "]}";
}

using InputTimelineTest = LevelTest;

TEST_F(InputTimelineTest, BadEntriesNameTheirPlace)
{
    struct Case
    {
        const char* what;
        std::string entry;
        std::string message;
    };
    // Load gets no file name in this file, so messages carry its default, level.json. A missing
    // key is reported at the entry itself, a bad value at the key or array element below it.
    const std::string at = "level.json: /timeline/0";
    // 1e39 is a valid double but lies beyond a float's 3.4e38, so it parses and fails only when
    // the point is read. Key names are case-sensitive: "w" is refused, with "W" suggested.
    const Case cases[] = {
        {"touch without a path", R"({"t": 1, "do": "touch"})", at + ": missing \"path\""},
        {"empty path", R"({"t": 1, "do": "touch", "path": []})",
         at + "/path: expected an array of one or more points [x, y] in screen pixels, [[100, 500], [160, 500]], found an empty array"},
        {"point of one number", R"({"t": 1, "do": "touch", "path": [[1, 2], [3]]})", at + "/path/1: expected [x, y], found an array of 1 value"},
        {"point beyond a float", R"({"t": 1, "do": "mouse", "path": [[1e39, 2]]})",
         at + "/path/0/0: expected a number within the range of a 32-bit float (about -3.4e38 to 3.4e38), found 1e+39"},
        {"negative duration", R"({"t": 1, "do": "touch", "path": [[1, 2]], "duration": -1})",
         at + "/duration: a duration is seconds, 0 or more; found -1"},
        {"finger out of range", R"({"t": 1, "do": "touch", "path": [[1, 2]], "finger": 12})",
         at + "/finger: expected a finger from 0 to 9, found 12"},
        {"unknown key of a touch", R"({"t": 1, "do": "touch", "path": [[1, 2]], "fingers": 1})",
         at + "/fingers: unknown key of touch \"fingers\", did you mean \"finger\"?"},
        {"unknown key name", R"({"t": 1, "do": "key", "key": "w"})", at + "/key: unknown key \"w\", did you mean \"W\"?"},
        {"key not a name", R"({"t": 1, "do": "key", "key": 3})", at + "/key: expected a string, found a number"},
        {"mouse button out of range", R"({"t": 1, "do": "mouse", "button": 3, "path": [[1, 2]]})",
         at + "/button: expected a mouse button (0 left, 1 right, 2 middle) from 0 to 2, found 3"},
        {"unknown device change", R"({"t": 1, "do": "device", "change": "plugged", "kind": "gamepad", "name": "Pad"})",
         at + "/change: unknown device change \"plugged\" (known: added, removed, disconnected, reconnected, enabled, disabled, usageChanged, configurationChanged, ... (11 in all))"},
        {"unknown device kind", R"({"t": 1, "do": "device", "change": "added", "kind": "gamepd", "name": "Pad"})",
         at + "/kind: unknown device kind \"gamepd\", did you mean \"gamepad\"?"},
        {"device without a name", R"({"t": 1, "do": "device", "change": "added", "kind": "gamepad"})", at + ": missing \"name\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(LevelWith(c.entry)));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(InputTimelineTest, ALevelPlaysTouchesKeysTheMouseAndDevices)
{
    std::vector<std::string> traced;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        // Moves are left out so that the list holds just the start and end of each action; the
        // frame number in front pins when each one arrived.
        if (e.event != "Timeline" && e.event != "EventTouchMoved") traced.push_back(std::to_string(e.frame) + " " + TraceLine(e));
    });
    ASSERT_TRUE(Load(LevelWith(R"(
        {"t": 0.5, "do": "touch", "path": [[100, 500], [200, 500]], "duration": 0.5, "finger": 2},
        {"t": 0.5, "do": "key", "key": "W", "duration": 0.25},
        {"t": 0.75, "do": "mouse", "button": 1, "path": [[10, 10], [20, 10]], "duration": 0.5},
        {"t": 1, "do": "device", "change": "added", "kind": "gamepad", "name": "Wireless Controller"})")))
        << error;
    Input& input = runtime.Service<Input>();
    // Three frames of 0.25 seconds. The touch and key due at 0.5, the end of frame 2, are seen by
    // Input in frame 3; likewise the mouse due at 0.75 shows in frame 4. The device due at 1 is
    // already there in frame 4.
    runtime.Simulate(0.75, 0.25);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    runtime.Simulate(0.25, 0.25);
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_EQ(input.MousePosition(), (Vec2{10, 10}));
    EXPECT_EQ(input.MouseDelta(), Vec2{}); // the pointer appears at the first point: no movement
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // An assertion that stops the test, since the next line dereferences the pointer.
    ASSERT_NE(input.CurrentGamepad(), nullptr);
    EXPECT_EQ(input.CurrentGamepad()->displayName, "Wireless Controller");
    runtime.Simulate(0.25, 0.25);
    // The drag covers 10 pixels in 0.5 seconds, so 5 in a frame of 0.25; an axis value of 0.5
    // means 0.1 for each pixel.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.5f);
    runtime.Simulate(0.25, 0.25);
    EXPECT_TRUE(input.GetMouseButton(1)); // the drag's last move, with the button still held
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.5f);
    runtime.Simulate(0.25, 0.25);
    // Frame 7: the touch ended in frame 5 and is no longer counted, while the button goes up one
    // frame after the last move, without moving the pointer.
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    EXPECT_EQ(input.MouseDelta(), Vec2{});
    // The order counts as well as the content. W is held for 0.25 seconds, one frame, so it goes
    // up in frame 4. The mouse adds no line, although the filter above doesn't drop it.
    EXPECT_EQ(traced, (std::vector<std::string>{
                          "3 EventTouch finger=2 phase=Began x=100 y=500", "3 EventKey key=W down=true",
                          "4 EventKey key=W down=false", "4 EventInputDevice name=Wireless Controller kind=gamepad change=added",
                          "5 EventTouch finger=2 phase=Ended x=200 y=500"}));
}

} // namespace
} // namespace vigil::test
