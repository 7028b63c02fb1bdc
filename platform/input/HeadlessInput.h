#pragma once
// The headless input backend: gestures the level's timeline scripts (a finger along a path, a key
// held, the mouse moved with a button held), played into the Input service at each frame's start.
// A runtime service; it makes the Input service when it is made.
//
// A gesture starts at the first frame after it is given (input shows from the frame after it
// happens) and follows unscaled time: its path is walked at an even speed over `duration` seconds
// from that frame, one position a frame, and it lets go at the first frame at or past the end, and
// never in the frame it started, so a gesture of no duration is a press one frame and a release
// the next.
//
// The mouse's pointer appears at a gesture's first point: that jump is not movement ("Mouse X" and
// "Mouse Y" read 0 in its first frame, wherever the pointer was). A button held through a drag lets
// go one frame after the pointer's last move, so every pixel of the drag moves with the button held.
#include "platform/input/Key.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Event.h"

#include <vector>

namespace vigil
{

class Input;
class Runtime;

class HeadlessInput
{
public:
    explicit HeadlessInput(Runtime& runtime);
    HeadlessInput(const HeadlessInput&) = delete;
    HeadlessInput& operator=(const HeadlessInput&) = delete;
    ~HeadlessInput();

    // `path` has at least one point; a negative duration counts as 0.
    void Touch(int fingerId, std::vector<Vec2> path, double duration);
    void HoldKey(Key key, double duration);
    // A button of -1 only moves the mouse.
    void Mouse(int button, std::vector<Vec2> path, double duration);

    // Gestures not finished yet.
    std::size_t Active() const { return m_Gestures.size(); }

    // The point a fraction (0 to 1) of the way along a path, by length.
    static Vec2 PointAlong(const std::vector<Vec2>& path, double fraction);

private:
    enum class Kind
    {
        Touch,
        Key,
        Mouse,
    };
    struct Gesture
    {
        Kind kind;
        int code; // finger, key or button
        std::vector<Vec2> path;
        double duration;
        double start = -1.0; // unscaled time of its first frame; negative until then
        Vec2 at{};           // the mouse: where the pointer was put last
        bool atEnd = false;  // the mouse: at the path's end, the button to let go next frame
    };

    void Poll();
    // Returns whether the gesture is finished.
    bool Play(Gesture& g, double now);
    void SetKeyHeld(Key key, int change);

    Runtime& m_Runtime;
    Input& m_Input;
    EventConnection m_Poll = 0;
    std::vector<Gesture> m_Gestures;
    std::vector<int> m_KeyHolds = std::vector<int>(KEY_COUNT, 0); // gestures holding each key
};

} // namespace vigil
