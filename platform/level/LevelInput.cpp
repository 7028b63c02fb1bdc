/*
 * Turns timeline entries of a level file into gestures, key presses and device changes that are
 * played later. Each registered reader runs while the level loads: it checks one JSON entry and,
 * if the entry is good, hands back an action object holding the decoded values. Nothing reaches
 * the input services until the timeline calls that action's Run, which first writes a trace record
 * and then passes the stored values on. A reader that returns false has already reported the
 * failure through its context, and it leaves the action pointer unset.
 */
#include "platform/level/LevelInput.h"

#include "platform/input/HeadlessInput.h"
#include "platform/input/Input.h"
#include "platform/level/ReadContext.h"
#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <cstdint>
#include <utility>

namespace vigil
{

namespace
{

// Seconds a gesture lasts: 0 when left out.
bool ReadDuration(ReadContext& context, double& out)
{
    // A missing key is a success with 0, so an entry may simply omit it. A negative value such as
    // -0.5 is refused at the "duration" key, so the actions below never store one.
    out = 0.0;
    if (!context.Value().contains("duration")) return true;
    if (!context.ReadMember("duration", out)) return false;
    if (out < 0.0)
        return context.FailAt("duration", "a duration is seconds, 0 or more; found " + ShortestNumber(out));
    return true;
}

// One or more points [x, y] in screen pixels.
bool ReadPath(ReadContext& context, std::vector<Vec2>& out)
{
    // Tested before the pointer is extended, so a missing path is reported on the entry itself,
    // while a wrong type or an empty array is reported on its "path" member.
    if (!context.Value().contains("path")) return context.Fail("missing \"path\"");
    const LevelJson& json = context.Value()["path"];
    PathStep at(context.State(), "path");
    ReadContext path(context.State(), json);
    if (!json.is_array() || json.empty())
        return path.Expected("an array of one or more points [x, y] in screen pixels, [[100, 500], [160, 500]]");
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        // One point is enough. Points are appended in file order to a vector the caller passes in
        // empty, and the first bad element ends the reading.
        Vec2 point;
        if (!path.ReadElement(i, point)) return false;
        out.push_back(point);
    }
    return true;
}

// Reads the whole number at a key, with both bounds included. The key must exist, because indexing
// a const JSON object by a missing key is undefined; callers test contains first, which also lets
// them keep their own default when it is absent.
bool ReadWhole(ReadContext& context, std::string_view key, long long min, long long max, std::string_view expected,
               long long& out)
{
    PathStep at(context.State(), std::string(key));
    ReadContext value(context.State(), context.Value()[std::string(key)]);
    return ReadInteger(value, min, max, expected, out);
}

// Reads a required name and converts it with the given lookup function. The result is written only
// on success; an unknown name fails at its key with a message built from the accepted names.
// Callers spell out T because the lookup they pass must match the optional of exactly that type.
template <typename T>
bool ReadNamed(ReadContext& context, std::string_view key, std::string_view what, std::optional<T> (*fromName)(std::string_view),
               const std::vector<std::string>& names, T& out)
{
    if (!context.Value().contains(key)) return context.Fail("missing \"" + std::string(key) + "\"");
    std::string name;
    if (!context.ReadMember(key, name)) return false;
    const std::optional<T> value = fromName(name);
    if (!value) return context.FailAt(key, UnknownNameMessage(what, name, names));
    out = *value;
    return true;
}

class TouchAction final : public TimelineAction
{
public:
    TouchAction(int finger, std::vector<Vec2> path, double duration)
        : m_Finger(finger), m_Path(std::move(path)), m_Duration(duration)
    {
    }
    // The trace record carries the number of points, not the points themselves, so a path of three
    // points is traced as 3. The action keeps its own copy of the path, since the JSON it was read
    // from belongs to the load.
    void Run(Runtime& runtime, double t) override
    {
        TraceTimeline(runtime, nullptr, TraceActions::Touch, t,
                      {{TraceActions::Touch.finger, static_cast<std::int64_t>(m_Finger)},
                       {TraceActions::Touch.points, static_cast<std::int64_t>(m_Path.size())},
                       {TraceActions::Touch.duration, m_Duration}});
        runtime.Service<HeadlessInput>().Touch(m_Finger, m_Path, m_Duration);
    }

private:
    int m_Finger;
    std::vector<Vec2> m_Path;
    double m_Duration;
};

class KeyAction final : public TimelineAction
{
public:
    KeyAction(Key key, double duration) : m_Key(key), m_Duration(duration) {}
    void Run(Runtime& runtime, double t) override
    {
        // The record names the key as text rather than by its enum value, which keeps the trace
        // readable.
        TraceTimeline(
            runtime, nullptr, TraceActions::Key, t,
            {{TraceActions::Key.key, std::string(KeyName(m_Key))}, {TraceActions::Key.duration, m_Duration}});
        runtime.Service<HeadlessInput>().HoldKey(m_Key, m_Duration);
    }

private:
    Key m_Key;
    double m_Duration;
};

class MouseAction final : public TimelineAction
{
public:
    MouseAction(int button, std::vector<Vec2> path, double duration)
        : m_Button(button), m_Path(std::move(path)), m_Duration(duration)
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        const auto points = static_cast<std::int64_t>(m_Path.size());
        // With no button the record leaves the field out instead of showing -1, so a plain move
        // can be told from a press in the trace. The backend call below still receives the -1.
        if (m_Button < 0)
            TraceTimeline(runtime, nullptr, TraceActions::Mouse, t,
                          {{TraceActions::Mouse.points, points}, {TraceActions::Mouse.duration, m_Duration}});
        else
            TraceTimeline(runtime, nullptr, TraceActions::Mouse, t,
                          {{TraceActions::Mouse.button, static_cast<std::int64_t>(m_Button)},
                           {TraceActions::Mouse.points, points},
                           {TraceActions::Mouse.duration, m_Duration}});
        runtime.Service<HeadlessInput>().Mouse(m_Button, m_Path, m_Duration);
    }

private:
    int m_Button; // -1: a move only
    std::vector<Vec2> m_Path;
    double m_Duration;
};

class DeviceAction final : public TimelineAction
{
public:
    DeviceAction(InputDeviceChange change, InputDeviceKind kind, std::string name)
        : m_Change(change), m_Kind(kind), m_Name(std::move(name))
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        TraceTimeline(runtime, nullptr, TraceActions::Device, t,
                      {{TraceActions::Device.change, std::string(InputDeviceChangeName(m_Change))},
                       {TraceActions::Device.kind, std::string(InputDeviceKindName(m_Kind))},
                       {TraceActions::Device.name, m_Name}});
        // Goes to the general Input service, whereas the touch, key and mouse actions ask for
        // HeadlessInput.
        runtime.Service<Input>().ChangeDevice(m_Name, m_Kind, m_Change);
    }

private:
    InputDeviceChange m_Change;
    InputDeviceKind m_Kind;
    std::string m_Name;
};

} // namespace

// The names listed with each action are the keys its entry may have besides "t" and "do". The
// level loader refuses any other key before it calls the reader, so the readers do not look for
// unknown keys. A new field has to be added both to the list and to the reader.
void RegisterInputTimelineActions(TypeRegistry& registry)
{
    TimelineActions& actions = registry.Timeline();
    actions.Add("touch", {"path", "duration", "finger"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    std::vector<Vec2> path;
                    double duration = 0.0;
                    // Finger 0 stands when the key is left out; otherwise 0 to 9 is accepted,
                    // which makes the narrowing to int below lossless.
                    long long finger = 0;
                    if (!ReadPath(context, path) || !ReadDuration(context, duration)) return false;
                    if (context.Value().contains("finger") &&
                        !ReadWhole(context, "finger", 0, 9, "a finger", finger))
                        return false;
                    action = std::make_unique<TouchAction>(static_cast<int>(finger), std::move(path), duration);
                    return true;
                });
    actions.Add("key", {"key", "duration"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    // Only an initial value: the key is required, so a successful read has
                    // replaced it.
                    Key key = Key::A;
                    double duration = 0.0;
                    if (!ReadNamed<Key>(context, "key", "key", KeyFromName, KeyNames(), key) ||
                        !ReadDuration(context, duration))
                        return false;
                    action = std::make_unique<KeyAction>(key, duration);
                    return true;
                });
    actions.Add("mouse", {"button", "path", "duration"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    std::vector<Vec2> path;
                    double duration = 0.0;
                    // Starts outside the accepted range of 0 to 2, so a file cannot write the
                    // "move only" value itself; it arises only by leaving the button out.
                    long long button = -1;
                    if (context.Value().contains("button") &&
                        !ReadWhole(context, "button", 0, 2, "a mouse button (0 left, 1 right, 2 middle)", button))
                        return false;
                    if (!ReadPath(context, path) || !ReadDuration(context, duration)) return false;
                    action = std::make_unique<MouseAction>(static_cast<int>(button), std::move(path), duration);
                    return true;
                });
    actions.Add("device", {"change", "kind", "name"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    // Both initial values are overwritten, as "change" and "kind" are required.
                    // The name is required too and must not be empty.
                    InputDeviceChange change = InputDeviceChange::Added;
                    InputDeviceKind kind = InputDeviceKind::Gamepad;
                    std::string name;
                    if (!ReadNamed<InputDeviceChange>(context, "change", "device change", InputDeviceChangeFromName,
                                                      InputDeviceChangeNames(), change) ||
                        !ReadNamed<InputDeviceKind>(context, "kind", "device kind", InputDeviceKindFromName,
                                                    InputDeviceKindNames(), kind))
                        return false;
                    if (!context.Value().contains("name")) return context.Fail("missing \"name\"");
                    if (!context.ReadMember("name", name)) return false;
                    if (name.empty()) return context.FailAt("name", "a device's name may not be empty");
                    action = std::make_unique<DeviceAction>(change, kind, std::move(name));
                    return true;
                });
}

} // namespace vigil
