// The input state of a frame: touch phases, axes, key and button edges, devices, and the headless
// backend's gestures played frame by frame.
#include "platform/input/HeadlessInput.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "support/TraceLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// A quarter of a second is exact in binary, so the durations below are whole numbers of frames
// without rounding: 0.5 is two frames, 1.0 is four.
constexpr double FRAME = 0.25;

class InputTest : public ::testing::Test
{
protected:
    // Nothing is filtered out of the trace, so a test that compares the whole of traced also
    // proves that no other line was written.
    InputTest()
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) { traced.push_back(TraceLine(e)); });
    }

    // One letter per touch of the frame: B(egan), M(oved), S(tationary), E(nded), C(anceled), with
    // the finger after it; "-" for none.
    std::string Frame()
    {
        // The frame is advanced first, so what is read is the state of the new frame, including
        // whatever was fed since the last one.
        runtime.Advance(FRAME);
        std::string out;
        // The phase's number picks the letter, so the letters must stand in the order of
        // TouchPhase's values. Two touches in one frame join without a space, as in "M3B1".
        for (int i = 0; i < input.TouchCount(); ++i)
            out += std::string(1, "BMSEC"[static_cast<int>(input.GetTouch(i).phase)]) + std::to_string(input.GetTouch(i).fingerId);
        return out.empty() ? "-" : out;
    }
    std::vector<std::string> Frames(int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Frame());
        return out;
    }

    // The runtime must be declared before the two references, since members are initialised in
    // order and both come from its services.
    Runtime runtime{3};
    Input& input = runtime.Service<Input>();
    HeadlessInput& headless = runtime.Service<HeadlessInput>();
    std::vector<std::string> traced;
};

TEST_F(InputTest, GesturesShowEachPhaseForTheirFrames)
{
    struct Case
    {
        const char* what;
        std::vector<Vec2> path;
        double duration;
        std::vector<std::string> frames;
    };
    // A gesture begins on the first frame after it is asked for and ends its duration later: 1.0
    // is B at 0, M at 0.25, 0.5 and 0.75, and E at 1.0. A tap lasts no time yet still takes two
    // frames, one for each phase. Two equal points make no movement, so they read as S, not M.
    const Case cases[] = {
        {"a path", {{100, 500}, {160, 500}, {220, 480}}, 1.0, {"B0", "M0", "M0", "M0", "E0", "-", "-"}},
        {"a tap", {{100, 500}}, 0.0, {"B0", "E0", "-"}},
        {"a finger held still", {{100, 500}}, 0.75, {"B0", "S0", "S0", "E0", "-"}},
        {"a path back to its start", {{100, 500}, {100, 500}}, 0.5, {"B0", "S0", "E0", "-"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        headless.Touch(0, c.path, c.duration);
        EXPECT_EQ(Frames(static_cast<int>(c.frames.size())), c.frames);
        // Every case uses finger 0 again, so the gesture before it must be over.
        EXPECT_EQ(headless.Active(), 0u);
    }
}

TEST_F(InputTest, APathIsWalkedEvenlyAndEndsOnItsLastPoint)
{
    // 60 then 60 pixels long: a quarter of the time is half of the first leg.
    headless.Touch(0, {{100, 500}, {160, 500}, {160, 440}}, 1.0);
    std::vector<Vec2> positions;
    std::vector<Vec2> deltas;
    for (int i = 0; i < 5; ++i)
    {
        runtime.Advance(FRAME);
        positions.push_back(input.GetTouch(0).position);
        deltas.push_back(input.GetTouch(0).deltaPosition);
    }
    // The whole path is 120 pixels, so each frame covers 30: two frames along to the corner at
    // {160, 500}, then two down through 470 to 440.
    const std::vector<Vec2> expected = {{100, 500}, {130, 500}, {160, 500}, {160, 470}, {160, 440}};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(deltas[0], Vec2{}) << "a touch begins without moving";
    // The frame that lifts the finger still carries its last movement, from 470 to 440.
    EXPECT_EQ(deltas[4], (Vec2{0, -30}));
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, TwoFingersAreOrderedByWhenTheyBegan)
{
    // Finger 3 starts a frame before finger 1 and so stays ahead of it, though its number is
    // higher. Its 0.5 seconds run out on the frame where the tap lifts, so both end together.
    headless.Touch(3, {{10, 10}, {50, 10}}, 0.5);
    EXPECT_EQ(Frame(), "B3");
    headless.Touch(1, {{400, 10}}, 0.0);
    EXPECT_EQ(Frames(3), (std::vector<std::string>{"M3B1", "E3E1", "-"}));
}

TEST_F(InputTest, APressAndLiftBetweenTwoFramesStillShowsBothAndAFingerIsNeverShownTwice)
{
    input.PressTouch(0, {5, 5});
    input.ReleaseTouch(0);
    input.PressTouch(0, {9, 9}); // the same finger again, before the first lift was seen
    // Three calls made before a single frame are spread over three: the first press, its lift,
    // then the second press. The fourth frame finds the finger still down and at rest.
    EXPECT_EQ(Frames(4), (std::vector<std::string>{"B0", "E0", "B0", "S0"}));
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{9, 9}));
    input.MoveTouch(7, {1, 1}); // never pressed
    input.ReleaseTouch(7);
    // The move and the lift of finger 7 leave no touch behind; only finger 0, still held, is
    // listed.
    EXPECT_EQ(Frame(), "S0");
}

TEST_F(InputTest, KeysMakeTheAxes)
{
    struct Case
    {
        const char* what;
        std::vector<Key> held;
        float horizontal;
        float vertical;
    };
    // Opposite keys cancel to 0, and two keys for the same direction still give 1, not 2.
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"A", {Key::A}, -1, 0},
        {"D", {Key::D}, 1, 0},
        {"A and D", {Key::A, Key::D}, 0, 0},
        {"D and right", {Key::D, Key::RightArrow}, 1, 0},
        {"left and W", {Key::LeftArrow, Key::W}, -1, 1},
        {"S and down", {Key::S, Key::DownArrow}, 0, -1},
        {"up and S", {Key::UpArrow, Key::S}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A key stays as it was last set, so the keys of the previous case must be let go first.
        for (int k = 0; k < KEY_COUNT; ++k)
            input.SetKey(static_cast<Key>(k), false);
        for (Key k : c.held)
            input.SetKey(k, true);
        runtime.Advance(FRAME);
        // The comparison is exact after a single frame, so an axis must reach its full value at
        // once, without easing in.
        EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, MouseAxesAreTheMovementSinceTheLastFrameAndUnknownAxesWarnOnce)
{
    // This position and its frame only set the starting point. The next one moves by 30 and -20
    // pixels, and the axes give a tenth of that, 3 and -2.
    input.SetMousePosition({100, 100});
    runtime.Advance(FRAME);
    input.SetMousePosition({130, 80});
    runtime.Advance(FRAME);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -2.0f);
    EXPECT_EQ(input.MousePosition(), (Vec2{130, 80}));
    runtime.Advance(FRAME);
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f) << "a mouse at rest";

    // Earlier lines are dropped so that the count below covers the unknown axes alone. The warning
    // is given once for each name: two reads of "Jump" and one of "Fire1" make two lines.
    traced.clear();
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input.GetAxis("Fire1"), 0.0f);
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_NE(traced[0].find("unknown axis \"Jump\""), std::string::npos) << traced[0];
    EXPECT_NE(traced[1].find("\"Fire1\""), std::string::npos) << traced[1];
}

// Each frame: whether the right button is held, then the mouse's movement in pixels.
TEST_F(InputTest, AMouseGestureAppearsAtItsFirstPointAndLetsGoAfterItsLastMove)
{
    struct Case
    {
        const char* what;
        int button;
        std::vector<Vec2> path;
        double duration;
        std::vector<std::string> frames;
    };
    // The drag reaches its end after 0.5 seconds and lets go one frame later, whereas the press
    // held still lets go on the frame its 0.5 seconds are up. Button -1 presses nothing, so that
    // case reads "up" throughout while the pointer still moves.
    const Case cases[] = {
        // 100 pixels in two steps of 50, then one frame at rest before the button lets go.
        {"a drag", 1, {{600, 300}, {700, 300}}, 0.5, {"held 0,0", "held 50,0", "held 50,0", "up 0,0", "up 0,0"}},
        {"a click", 1, {{20, 20}}, 0.0, {"held 0,0", "up 0,0"}},
        {"a press held still", 1, {{20, 20}}, 0.5, {"held 0,0", "held 0,0", "up 0,0"}},
        {"a move with no button", -1, {{100, 100}, {100, 0}}, 0.25, {"up 0,0", "up 0,-100", "up 0,0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        input.SetMousePosition({900, 900}); // wherever the last case left it, the gesture starts afresh
        runtime.Advance(FRAME);
        headless.Mouse(c.button, c.path, c.duration);
        std::vector<std::string> frames;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            runtime.Advance(FRAME);
            const Vec2 moved = input.MouseDelta();
            frames.push_back(std::string(input.GetMouseButton(1) ? "held " : "up ") +
                             std::to_string(static_cast<int>(moved.x)) + "," + std::to_string(static_cast<int>(moved.y)));
        }
        // Each case opens with a movement of 0,0 although the pointer was left at {900, 900}:
        // jumping to the first point is not counted, or the drag would begin with -300,-600.
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(input.MousePosition(), c.path.back());
        EXPECT_EQ(headless.Active(), 0u);
    }
    // A pointer placed and then moved within one frame moves by the move alone.
    input.PlaceMouse({10, 10});
    // Only the way from {10, 10} to {13, 6} counts, 3 and -4 pixels, which the axes give as 0.3
    // and -0.4.
    input.SetMousePosition({13, 6});
    runtime.Advance(FRAME);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.3f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.4f);
}

TEST_F(InputTest, KeysAndButtonsHaveOneFrameEdges)
{
    struct Step
    {
        bool fed;
        bool held, down, up;
    };
    // The key and the button are fed as down twice in a row: the second time they are still held,
    // but the down edge is gone. The up edge likewise lasts one frame.
    const Step steps[] = {{true, true, true, false}, {true, true, false, false}, {false, false, false, true},
                          {false, false, false, false}};
    for (const Step& s : steps)
    {
        input.SetKey(Key::Space, s.fed);
        input.SetMouseButton(1, s.fed);
        runtime.Advance(FRAME);
        EXPECT_EQ(input.GetKey(Key::Space), s.held);
        EXPECT_EQ(input.GetKeyDown(Key::Space), s.down);
        EXPECT_EQ(input.GetKeyUp(Key::Space), s.up);
        EXPECT_EQ(input.GetMouseButton(1), s.held);
        EXPECT_EQ(input.GetMouseButtonDown(1), s.down);
        EXPECT_EQ(input.GetMouseButtonUp(1), s.up);
        EXPECT_FALSE(input.GetKey(Key::W));
    }
    // Four calls to SetKey leave two lines, as only a change is traced, and the mouse button
    // leaves none.
    EXPECT_EQ(traced, (std::vector<std::string>{"EventKey key=Space down=true", "EventKey key=Space down=false"}));
}

TEST_F(InputTest, OverlappingKeyHoldsKeepTheKeyDownUntilTheLastEnds)
{
    headless.HoldKey(Key::W, 0.5);
    runtime.Advance(FRAME);
    // The first hold is two frames long and runs out while this one, three frames from here, is
    // still going. Its end must not lift the key, so the loop sees three held frames.
    headless.HoldKey(Key::W, 0.75);
    std::vector<bool> held;
    for (int i = 0; i < 5; ++i)
    {
        runtime.Advance(FRAME);
        held.push_back(input.GetKey(Key::W));
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(InputTest, ACurrentDeviceIsTheLastAddedStillThere)
{
    std::vector<std::string> told;
    input.EventDeviceChange.Add([&](const InputDevice& d, InputDeviceChange c) {
        told.push_back(d.displayName + " " + std::string(InputDeviceChangeName(c)));
    });
    // A touchscreen, a keyboard and a mouse are there from the start, but no gamepad.
    ASSERT_NE(input.CurrentTouchscreen(), nullptr);
    EXPECT_EQ(input.CurrentTouchscreen()->displayName, "Headless Touchscreen");
    EXPECT_NE(input.CurrentKeyboard(), nullptr);
    EXPECT_NE(input.CurrentMouse(), nullptr);
    EXPECT_EQ(input.CurrentGamepad(), nullptr);

    struct Step
    {
        const char* name;
        InputDeviceChange change;
        const char* current; // gamepad after the change, "" for none
    };
    // Losing Pad B falls back to Pad A, which was there all along, and reconnecting it puts it in
    // front again. A change of usage leaves the choice alone.
    const Step steps[] = {
        {"Pad A", InputDeviceChange::Added, "Pad A"},        {"Pad B", InputDeviceChange::Added, "Pad B"},
        {"Pad B", InputDeviceChange::Disconnected, "Pad A"}, {"Pad B", InputDeviceChange::Reconnected, "Pad B"},
        {"Pad B", InputDeviceChange::UsageChanged, "Pad B"}, {"Pad B", InputDeviceChange::Removed, "Pad A"},
        {"Pad A", InputDeviceChange::Destroyed, ""},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(std::string(s.name) + " " + std::string(InputDeviceChangeName(s.change)));
        input.ChangeDevice(s.name, InputDeviceKind::Gamepad, s.change);
        // The current pad is asked for anew after each change, and null, when no pad is left, is
        // compared as "".
        const InputDevice* pad = input.CurrentGamepad();
        EXPECT_EQ(pad != nullptr ? pad->displayName : "", s.current);
    }
    // Listeners hear every change, even one that leaves the current pad as it was.
    EXPECT_EQ(told.size(), std::size(steps));
    EXPECT_EQ(told.back(), "Pad A destroyed");
    // Both pads are gone from the list, one removed and one destroyed, which leaves the three
    // devices of the start.
    EXPECT_EQ(input.Devices().size(), 3u);
    EXPECT_EQ(traced[0], "EventInputDevice name=Pad A kind=gamepad change=added");
}

TEST_F(InputTest, AListenerRemovedWhileTheChangeIsToldHearsNothingMore)
{
    std::vector<std::string> heard;
    // Declared ahead of the first listener, whose lambda holds it by reference and reads it only
    // when called, by which time it has its real value.
    EventConnection second = 0;
    EventConnection first = input.EventDeviceChange.Add([&](const InputDevice&, InputDeviceChange) {
        heard.push_back("first");
        input.EventDeviceChange.Remove(second);
        input.EventDeviceChange.Remove(first);
    });
    second = input.EventDeviceChange.Add([&](const InputDevice&, InputDeviceChange) { heard.push_back("second"); });
    const EventConnection third =
        input.EventDeviceChange.Add([&](const InputDevice&, InputDeviceChange) { heard.push_back("third"); });
    input.ChangeDevice("Pad", InputDeviceKind::Gamepad, InputDeviceChange::Added);
    input.ChangeDevice("Pad", InputDeviceKind::Gamepad, InputDeviceChange::Removed);
    // The first listener removes the second before its turn, so "second" is never heard, and
    // removes itself, so the next change reaches only the third.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "third"}));
    EXPECT_TRUE(input.EventDeviceChange.Remove(third));
    EXPECT_FALSE(input.EventDeviceChange.HasListeners());
}

TEST_F(InputTest, TouchesCursorAndKeysAreTraced)
{
    headless.Touch(0, {{10, 20}, {30, 20}}, 0.5);
    // Three frames show the touch at x 10, 20 and 30, and the fourth is empty and adds no line.
    // Movement is traced under an event name of its own, apart from the beginning and the end.
    Frames(4);
    input.SetCursorLocked(true);
    // Locking a cursor that is already locked adds no line. Each line that is written gives both
    // states, whichever one changed.
    input.SetCursorLocked(true);
    input.SetCursorVisible(false);
    EXPECT_EQ(traced, (std::vector<std::string>{
                          "EventTouch finger=0 phase=Began x=10 y=20", "EventTouchMoved finger=0 phase=Moved x=20 y=20",
                          "EventTouch finger=0 phase=Ended x=30 y=20",
                          "EventCursor locked=true visible=true", "EventCursor locked=true visible=false"}));
    EXPECT_TRUE(input.IsCursorLocked());
    EXPECT_FALSE(input.IsCursorVisible());
}

TEST_F(InputTest, EveryComponentTickOfAFrameSeesThatFramesInput)
{
    // The frame's state is worked out before the physics steps: a step's reader sees the press.
    bool seenInStep = false;
    // A press seen in any step is remembered, so the result does not depend on how many steps the
    // frame runs.
    runtime.EventPhysicsStep.Add([&] { seenInStep = seenInStep || input.GetKeyDown(Key::E); });
    input.SetKey(Key::E, true);
    // The frame lasts one fixed step, so that there is a physics step to read the key in.
    runtime.Advance(runtime.GetTime().GetFixedDeltaTime());
    EXPECT_TRUE(seenInStep);
}

} // namespace
} // namespace vigil::test
