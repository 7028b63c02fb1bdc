#pragma once
// The actions a level's timeline may name ("do"), each with the reader that checks its fields when
// the level loads and makes what runs when its time comes. Modules add their own (touches, clicks,
// the network, the microphone) with Add; RegisterPlatformTimelineActions adds the platform's.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class ReadContext;
class Runtime;
class TypeRegistry;

class TimelineAction
{
public:
    virtual ~TimelineAction() = default;
    // `t` is the entry's time, seconds of unscaled time since play began. An action traces itself
    // (TraceTimeline) and logs what it cannot do; it never fails the run.
    virtual void Run(Runtime& runtime, double t) = 0;
};

// Reads the entry at `context` (an object whose keys have been checked against the action's
// fields) into `action`; on failure reports through the context and returns false.
using TimelineReadFn = std::function<bool(ReadContext& context, std::unique_ptr<TimelineAction>& action)>;

class TimelineActions
{
public:
    struct ActionType
    {
        std::string name;
        std::vector<std::string> fields; // the keys it reads besides "t" and "do"
        TimelineReadFn read;
    };

    // A later action of the same name replaces the earlier one.
    void Add(std::string name, std::vector<std::string> fields, TimelineReadFn read);
    const ActionType* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::vector<ActionType> m_Actions; // in registration order, for messages
};

// "setWallClock", "setVariable", "call", "click" and "setToggle".
void RegisterPlatformTimelineActions(TypeRegistry& registry);

} // namespace vigil
