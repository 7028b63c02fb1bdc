#pragma once
// The player's input as one frame sees it: touches, keys, the mouse, named axes, the cursor and the
// devices. A runtime service.
//
// A backend feeds what happens between frames (PressTouch, SetKey, SetMousePosition...): the
// headless one plays the level's timeline (HeadlessInput), a game feeds it from its engine. The
// state moves on once per frame, at the runtime's EventFrameStart, before the physics steps and the
// components' ticks, so every reader of a frame sees the same phases and edges; what is fed during a
// frame shows from the next one. Step first raises EventPoll (backends feed there), then works out
// the frame, then raises EventStepped (systems built on input, such as the UI's pointers, run there).
//
// A touch is reported Began for exactly the frame it began and Ended (or Canceled) for exactly one
// frame after it lifts, then it is gone; a press and a lift between the same two frames still show
// as Began, then Ended the frame after.
#include "platform/input/InputDevice.h"
#include "platform/input/Key.h"
#include "platform/input/Touch.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Event.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

class Input
{
public:
    // Pixels of mouse movement to one unit of "Mouse X" / "Mouse Y".
    static constexpr float MOUSE_SENSITIVITY = 0.1f;
    static constexpr int MOUSE_BUTTONS = 3; // 0 left, 1 right, 2 middle

    explicit Input(Runtime& runtime);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    // Touches, in the order they began.
    int TouchCount() const { return static_cast<int>(m_Touches.size()); }
    const Touch& GetTouch(int index) const { return m_Touches.at(static_cast<std::size_t>(index)); }

    // "Horizontal" (A/D, left/right arrows: -1 to 1), "Vertical" (S/W, down/up arrows), "Mouse X" and
    // "Mouse Y" (the mouse's movement since the last frame, in pixels times MOUSE_SENSITIVITY). Any
    // other name reads 0 and logs one warning per name.
    float GetAxis(std::string_view name) const;

    bool GetKey(Key key) const { return m_Keys[Index(key)].held; }
    bool GetKeyDown(Key key) const { return m_Keys[Index(key)].held && !m_Keys[Index(key)].was; }
    bool GetKeyUp(Key key) const { return !m_Keys[Index(key)].held && m_Keys[Index(key)].was; }

    // Screen pixels from the bottom left.
    Vec2 MousePosition() const { return m_MousePosition; }
    Vec2 MouseDelta() const { return m_MouseDelta; }
    // False for a button outside 0 to 2.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // Each change traces EventCursor ("locked", "visible").
    void SetCursorLocked(bool locked);
    bool IsCursorLocked() const { return m_CursorLocked; }
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return m_CursorVisible; }

    // The last added device of the kind still present and connected, or null. A fresh service has a
    // touchscreen ("Headless Touchscreen"), a keyboard and a mouse, and no gamepad.
    const InputDevice* CurrentGamepad() const { return Current(InputDeviceKind::Gamepad); }
    const InputDevice* CurrentTouchscreen() const { return Current(InputDeviceKind::Touchscreen); }
    const InputDevice* CurrentKeyboard() const { return Current(InputDeviceKind::Keyboard); }
    const InputDevice* CurrentMouse() const { return Current(InputDeviceKind::Mouse); }
    // Present devices, oldest first.
    std::vector<const InputDevice*> Devices() const;

    // Raised for each change of a device, with the device as it is after the change (a removed or
    // destroyed one for the last time, before it goes).
    Event<const InputDevice&, InputDeviceChange> EventDeviceChange;

    // What a backend feeds. A press of a finger already down moves it; a move or lift of a finger
    // that is not down is ignored.
    void PressTouch(int fingerId, Vec2 position);
    void MoveTouch(int fingerId, Vec2 position);
    void ReleaseTouch(int fingerId, bool canceled = false);
    void SetKey(Key key, bool held) { m_Keys[Index(key)].fed = held; }
    void SetMousePosition(Vec2 position) { m_FedMousePosition = position; }
    // Puts the pointer at `position` without counting the jump as movement: the next frame's delta
    // (and "Mouse X" / "Mouse Y") is measured from there, as for a pointer that appears on the screen.
    void PlaceMouse(Vec2 position)
    {
        m_FedMousePosition = position;
        m_MouseMovedFrom = position;
    }
    void SetMouseButton(int button, bool held);
    // Applies at once: Added adds a device (one of that name and kind already present is only told
    // again), Removed and Destroyed take it away, Disconnected and Reconnected change whether it
    // counts as current. A change of a device that is not there is told for a device of that name.
    // Traces EventInputDevice ("name", "kind", "change").
    void ChangeDevice(const std::string& name, InputDeviceKind kind, InputDeviceChange change);

    // Moves the state on to the next frame; the runtime does it at each frame's start.
    void Step();
    Event<> EventPoll;
    Event<> EventStepped;

private:
    struct KeyState
    {
        bool fed = false;
        bool held = false;
        bool was = false; // held the frame before
    };
    struct Finger
    {
        int id = 0;
        Vec2 position{};        // as fed
        Vec2 shownPosition{};   // as the last frame reported it
        bool reported = false;  // has shown as Began
        bool lifted = false;
        bool canceled = false;
    };

    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    Finger* FindDown(int fingerId);
    const InputDevice* Current(InputDeviceKind kind) const;
    void TraceCursor();

    Runtime& m_Runtime;
    EventConnection m_FrameStart = 0;
    std::vector<Touch> m_Touches;
    std::vector<Finger> m_Fingers; // in the order they were pressed
    std::array<KeyState, KEY_COUNT> m_Keys{};
    Vec2 m_FedMousePosition{};
    Vec2 m_MouseMovedFrom{}; // where this frame's movement is measured from
    Vec2 m_MousePosition{};
    Vec2 m_MouseDelta{};
    std::array<bool, MOUSE_BUTTONS> m_FedButtons{};
    std::array<bool, MOUSE_BUTTONS> m_Buttons{};
    std::array<bool, MOUSE_BUTTONS> m_ButtonsWere{};
    bool m_CursorLocked = false;
    bool m_CursorVisible = true;
    std::vector<std::unique_ptr<InputDevice>> m_Devices; // stable addresses for listeners
    mutable std::vector<std::string> m_WarnedAxes;
};

} // namespace vigil
