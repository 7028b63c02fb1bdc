/*
 * Queues scripted gestures and turns them into feed calls on the Input service, one step a frame.
 * Touch, HoldKey and Mouse only append to m_Gestures; nothing reaches Input until it raises
 * EventPoll, when Poll runs Play on each queued gesture and drops the finished ones. Input raises
 * that event before it works out the frame, so what Play feeds shows in that same frame.
 */
#include "platform/input/HeadlessInput.h"

#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>

namespace vigil
{

HeadlessInput::HeadlessInput(Runtime& runtime) : m_Runtime(runtime), m_Input(runtime.Service<Input>())
{
    // The handler captures this, so the destructor has to remove it; Input must still exist at
    // that point.
    m_Poll = m_Input.EventPoll.Add([this] { Poll(); });
}

HeadlessInput::~HeadlessInput() { m_Input.EventPoll.Remove(m_Poll); }

void HeadlessInput::Touch(int fingerId, std::vector<Vec2> path, double duration)
{
    if (path.empty()) return;
    m_Gestures.push_back({Kind::Touch, fingerId, std::move(path), std::max(0.0, duration)});
}

void HeadlessInput::HoldKey(Key key, double duration)
{
    m_Gestures.push_back({Kind::Key, static_cast<int>(key), {}, std::max(0.0, duration)});
}

void HeadlessInput::Mouse(int button, std::vector<Vec2> path, double duration)
{
    if (path.empty()) return;
    m_Gestures.push_back({Kind::Mouse, button, std::move(path), std::max(0.0, duration)});
}

Vec2 HeadlessInput::PointAlong(const std::vector<Vec2>& path, double fraction)
{
    if (path.empty()) return {};
    double total = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += Vec2::Distance(path[i - 1], path[i]);
    // A path whose points all coincide has no length to divide by: it gives its first point until
    // the end, then its last.
    if (fraction >= 1.0 || total <= 0.0) return fraction >= 1.0 ? path.back() : path.front();
    double left = std::max(0.0, fraction) * total;
    for (std::size_t i = 1; i < path.size(); ++i)
    {
        const double length = Vec2::Distance(path[i - 1], path[i]);
        // For (0,0), (10,0), (10,30) at 0.5, the total is 40 and 20 is left; the first segment
        // takes 10, and 10/30 of the second gives (10,10).
        if (left <= length && length > 0.0)
            return Vec2::LerpUnclamped(path[i - 1], path[i], static_cast<float>(left / length));
        left -= length;
    }
    // Reached when rounding leaves a trifle over after the last segment.
    return path.back();
}

void HeadlessInput::SetKeyHeld(Key key, int change)
{
    // Two gestures may hold one key at once, so holds are counted: the key goes up only when the
    // last of them ends.
    int& holds = m_KeyHolds[static_cast<std::size_t>(key)];
    holds = std::max(0, holds + change);
    m_Input.SetKey(key, holds > 0);
}

bool HeadlessInput::Play(Gesture& g, double now)
{
    if (g.start < 0.0)
    {
        g.start = now;
        switch (g.kind)
        {
        case Kind::Touch: m_Input.PressTouch(g.code, g.path.front()); break;
        case Kind::Key: SetKeyHeld(static_cast<Key>(g.code), 1); break;
        case Kind::Mouse:
            m_Input.PlaceMouse(g.path.front());
            m_Input.SetMouseButton(g.code, true);
            g.at = g.path.front();
            break;
        }
        return false;
    }
    if (g.kind == Kind::Mouse && g.atEnd)
    {
        m_Input.SetMouseButton(g.code, false);
        return true;
    }
    // Frame lengths summed fall short of round times, as on the timeline.
    constexpr double TOLERANCE = 1e-9;
    // Ten frames of 0.1 sum to just under 1.0 and still end a gesture of 1 second. A duration of 0
    // is done here at once, so the division below is never 0/0.
    const bool done = now + TOLERANCE >= g.start + g.duration;
    const double fraction = done ? 1.0 : (now - g.start) / g.duration;
    switch (g.kind)
    {
    case Kind::Touch:
        m_Input.MoveTouch(g.code, PointAlong(g.path, fraction));
        // Released after the move, because Input ignores a move of a lifted finger and the touch
        // would end short of the path's last point.
        if (done) m_Input.ReleaseTouch(g.code);
        break;
    case Kind::Key:
        if (done) SetKeyHeld(static_cast<Key>(g.code), -1);
        break;
    case Kind::Mouse:
    {
        const Vec2 to = PointAlong(g.path, fraction);
        const bool moved = to != g.at;
        m_Input.SetMousePosition(to);
        g.at = to;
        if (!done) break;
        // A button held while the pointer made its last move lets go the frame after, so that what
        // reads the button with the movement (a camera turned by a drag) sees all of the drag.
        if (g.code >= 0 && moved)
        {
            g.atEnd = true;
            return false;
        }
        m_Input.SetMouseButton(g.code, false);
        break;
    }
    }
    return done;
}

void HeadlessInput::Poll()
{
    const double now = m_Runtime.GetTime().GetUnscaledTime();
    std::erase_if(m_Gestures, [&](Gesture& g) { return Play(g, now); });
}

} // namespace vigil
