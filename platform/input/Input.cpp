/*
 * Keeps what backends feed apart from what readers see, and carries one over to the other in Step,
 * once per frame start. Feed calls write to m_Fingers, the keys' fed flags, m_FedButtons and
 * m_FedMousePosition; the getters read m_Touches, held and was, m_Buttons and the mouse fields
 * that Step fills. Down and up edges come from comparing a frame's state with the one before, so
 * an extra Step would swallow them. Cursor and device changes bypass Step and apply at once.
 */
#include "platform/input/Input.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>

namespace vigil
{

Input::Input(Runtime& runtime) : m_Runtime(runtime)
{
    m_Devices.push_back(std::make_unique<InputDevice>(InputDevice{"Headless Touchscreen", InputDeviceKind::Touchscreen}));
    m_Devices.push_back(std::make_unique<InputDevice>(InputDevice{"Headless Keyboard", InputDeviceKind::Keyboard}));
    m_Devices.push_back(std::make_unique<InputDevice>(InputDevice{"Headless Mouse", InputDeviceKind::Mouse}));
    m_FrameStart = m_Runtime.EventFrameStart.Add([this] { Step(); });
}

Input::~Input() { m_Runtime.EventFrameStart.Remove(m_FrameStart); }

float Input::GetAxis(std::string_view name) const
{
    const auto held = [this](Key k) { return GetKey(k) ? 1.0f : 0.0f; };
    // The larger of the two, so D and the right arrow together still give 1; opposite keys held
    // together cancel to 0.
    const auto either = [&](Key a, Key b) { return std::max(held(a), held(b)); };
    if (name == "Horizontal") return either(Key::D, Key::RightArrow) - either(Key::A, Key::LeftArrow);
    if (name == "Vertical") return either(Key::W, Key::UpArrow) - either(Key::S, Key::DownArrow);
    if (name == "Mouse X") return m_MouseDelta.x * MOUSE_SENSITIVITY;
    if (name == "Mouse Y") return m_MouseDelta.y * MOUSE_SENSITIVITY;
    if (std::find(m_WarnedAxes.begin(), m_WarnedAxes.end(), name) == m_WarnedAxes.end())
    {
        m_WarnedAxes.emplace_back(name);
        m_Runtime.GetLog().Warning("input: unknown axis \"" + std::string(name) +
                                   "\" reads 0 (known: Horizontal, Vertical, Mouse X, Mouse Y)");
    }
    return 0.0f;
}

bool Input::GetMouseButton(int button) const
{
    return button >= 0 && button < MOUSE_BUTTONS && m_Buttons[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) const
{
    // GetMouseButton is false for a button out of range, so the index after it is reached only
    // with a valid one.
    return GetMouseButton(button) && !m_ButtonsWere[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const
{
    // The range is tested here again because a plain !GetMouseButton(button) would be true for a
    // button that does not exist.
    return button >= 0 && button < MOUSE_BUTTONS && !m_Buttons[static_cast<std::size_t>(button)] &&
           m_ButtonsWere[static_cast<std::size_t>(button)];
}

void Input::SetMouseButton(int button, bool held)
{
    if (button >= 0 && button < MOUSE_BUTTONS) m_FedButtons[static_cast<std::size_t>(button)] = held;
}

void Input::SetCursorLocked(bool locked)
{
    if (locked == m_CursorLocked) return;
    m_CursorLocked = locked;
    TraceCursor();
}

void Input::SetCursorVisible(bool visible)
{
    if (visible == m_CursorVisible) return;
    m_CursorVisible = visible;
    TraceCursor();
}

void Input::TraceCursor()
{
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::Cursor,
                  {{TraceEvents::Cursor.locked, m_CursorLocked}, {TraceEvents::Cursor.visible, m_CursorVisible}});
}

const InputDevice* Input::Current(InputDeviceKind kind) const
{
    // Walked from the newest back, so when the latest device of a kind disconnects, an older
    // connected one becomes current. A reconnected device keeps its old place in the order.
    for (auto it = m_Devices.rbegin(); it != m_Devices.rend(); ++it)
        if ((*it)->kind == kind && (*it)->connected) return it->get();
    return nullptr;
}

// The pointers refer to devices this service owns; one is dangling once its device has been
// removed and the listeners told.
std::vector<const InputDevice*> Input::Devices() const
{
    std::vector<const InputDevice*> devices;
    for (const auto& d : m_Devices)
        devices.push_back(d.get());
    return devices;
}

void Input::ChangeDevice(const std::string& name, InputDeviceKind kind, InputDeviceChange change)
{
    const auto found = std::find_if(m_Devices.begin(), m_Devices.end(),
                                    [&](const auto& d) { return d->displayName == name && d->kind == kind; });
    // Recorded before the change is applied or told, so anything listeners trace in response comes
    // after it, and recorded even when no such device is present.
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::InputDevice,
                  {{TraceEvents::InputDevice.name, name},
                   {TraceEvents::InputDevice.kind, std::string(InputDeviceKindName(kind))},
                   {TraceEvents::InputDevice.change, std::string(InputDeviceChangeName(change))}});
    if (found == m_Devices.end())
    {
        if (change == InputDeviceChange::Added)
        {
            m_Devices.push_back(std::make_unique<InputDevice>(InputDevice{name, kind}));
            EventDeviceChange.Raise(*m_Devices.back(), change);
            return;
        }
        // A stand-alone value that lives only for this call: it never joins m_Devices, and
        // listeners must not keep its address.
        const InputDevice absent{name, kind, change != InputDeviceChange::Disconnected};
        EventDeviceChange.Raise(absent, change);
        return;
    }
    // Held by its own pointer: listeners may change the devices while this one is told.
    InputDevice* device = found->get();
    if (change == InputDeviceChange::Disconnected) device->connected = false;
    // Added for a device already present also marks it connected again. Kinds such as Enabled or
    // SoftReset alter nothing here and are only told.
    if (change == InputDeviceChange::Reconnected || change == InputDeviceChange::Added) device->connected = true;
    if (change != InputDeviceChange::Removed && change != InputDeviceChange::Destroyed)
    {
        EventDeviceChange.Raise(*device, change);
        return;
    }
    // Moved out before the erase, which would otherwise destroy it. Listeners then find it already
    // missing from Devices() and the current devices, while the reference they get stays valid
    // until the call returns.
    std::unique_ptr<InputDevice> gone = std::move(*found);
    m_Devices.erase(found);
    EventDeviceChange.Raise(*gone, change);
}

Input::Finger* Input::FindDown(int fingerId)
{
    // Lifted entries are passed over, so a finger pressed again before its lift was reported gets
    // a second entry with the same id.
    for (Finger& f : m_Fingers)
        if (f.id == fingerId && !f.lifted) return &f;
    return nullptr;
}

void Input::PressTouch(int fingerId, Vec2 position)
{
    if (Finger* f = FindDown(fingerId))
    {
        f->position = position;
        return;
    }
    m_Fingers.push_back({fingerId, position, position});
}

void Input::MoveTouch(int fingerId, Vec2 position)
{
    if (Finger* f = FindDown(fingerId)) f->position = position;
}

void Input::ReleaseTouch(int fingerId, bool canceled)
{
    if (Finger* f = FindDown(fingerId))
    {
        // Only marked here; the entry stays until Step has reported the lift.
        f->lifted = true;
        f->canceled = canceled;
    }
}

void Input::Step()
{
    EventPoll.Raise();
    Trace* trace = Tracing(m_Runtime);

    m_Touches.clear();
    std::vector<int> shown; // one touch per finger a frame: a press after a lift waits for the next
    for (Finger& f : m_Fingers)
    {
        // A finger that presses, lifts and presses again between two frames has two entries: the
        // first shows Began, then Ended a frame later, and the second shows Began in the third
        // frame.
        if (std::find(shown.begin(), shown.end(), f.id) != shown.end()) continue;
        shown.push_back(f.id);
        Touch touch{f.id, TouchPhase::Stationary, f.position, f.position - f.shownPosition};
        // Tested before lifted, so a quick tap still shows its Began. The delta is cleared because
        // the finger may have been moved between its press and this frame.
        if (!f.reported)
        {
            touch.phase = TouchPhase::Began;
            touch.deltaPosition = {};
            f.reported = true;
        }
        else if (f.lifted)
            touch.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (!(f.position == f.shownPosition))
            touch.phase = TouchPhase::Moved;
        // Updated only after the delta and phase were taken from the old value; the next frame
        // measures from here.
        f.shownPosition = f.position;
        m_Touches.push_back(touch);
        if (trace == nullptr || touch.phase == TouchPhase::Stationary) continue;
        const TraceEvents::TouchEvent& event =
            touch.phase == TouchPhase::Moved ? TraceEvents::TouchMoved : TraceEvents::Touch;
        const TraceField fields[] = {{event.finger, static_cast<std::int64_t>(touch.fingerId)},
                                     {event.phase, std::string(TouchPhaseName(touch.phase))},
                                     {event.x, static_cast<double>(touch.position.x)},
                                     {event.y, static_cast<double>(touch.position.y)}};
        trace->Record(nullptr, event, fields);
    }
    // A finger reported as lifted is gone from the next frame on.
    std::erase_if(m_Fingers, [this](const Finger& f) {
        // Being lifted is not enough: a tap that showed Began this frame must stay to show Ended
        // in the next. The reported test keeps a second, already lifted press of the same finger
        // from vanishing along with the first.
        return f.lifted && f.reported &&
               std::any_of(m_Touches.begin(), m_Touches.end(), [&](const Touch& t) {
                   return t.fingerId == f.id && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
               });
    });

    for (std::size_t i = 0; i < m_Keys.size(); ++i)
    {
        KeyState& k = m_Keys[i];
        // Must come before held is overwritten, or no edge would ever show. Unlike a touch, a key
        // pressed and let go between two frames leaves fed false and is not seen at all.
        k.was = k.held;
        k.held = k.fed;
        if (k.held != k.was && trace != nullptr)
            trace->Record(nullptr, TraceEvents::Key,
                          {{TraceEvents::Key.key, std::string(KeyName(static_cast<Key>(i)))},
                           {TraceEvents::Key.down, k.held}});
    }

    // Taken before m_MouseMovedFrom moves on. From (100,50) to (130,50) the delta is (30,0), and
    // "Mouse X" reads 3; after PlaceMouse alone both ends are equal and it is 0.
    m_MouseDelta = m_FedMousePosition - m_MouseMovedFrom;
    m_MousePosition = m_FedMousePosition;
    m_MouseMovedFrom = m_FedMousePosition;
    m_ButtonsWere = m_Buttons;
    m_Buttons = m_FedButtons;

    // Raised last, so listeners read finished touches, keys and mouse state for this frame.
    EventStepped.Raise();
}

} // namespace vigil
