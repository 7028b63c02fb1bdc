#pragma once
// A timeline of what happened in a run, for people and tools: components report events here (a
// perception noticing something, a graph starting), and the command line prints or stores them.
// Nothing is built unless someone listens (see Tracing), so reporting costs a lookup when tracing is off.
// Events are named by their entries in TraceEvents.h, which list the fields each may carry; a debug
// build stops at a field its event does not list.
#include "platform/runtime/TraceEvents.h"
#include "platform/scene/Event.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vigil
{

class Runtime;

using TraceValue = std::variant<double, std::int64_t, bool, std::string>;

struct TraceField
{
    std::string_view name;
    TraceValue value;
};

struct TraceEntry
{
    double time = 0.0;        // scaled game time, seconds
    std::uint64_t frame = 0;
    std::string object;       // name of the object that raised it
    std::string event;        // the event's name in the code
    std::vector<std::pair<std::string, TraceValue>> fields;
};

class Trace
{
public:
    explicit Trace(Runtime& runtime) : m_Runtime(runtime) {}
    bool IsEnabled() const { return EventRecord.HasListeners(); }
    void Record(const SceneObject* object, const TraceEventInfo& event,
                std::initializer_list<TraceField> fields = {})
    {
        Record(object, event, std::span<const TraceField>(fields.begin(), fields.size()));
    }
    // For fields put together at run time (an entry of the level's timeline and its own fields).
    void Record(const SceneObject* object, const TraceEventInfo& event, std::span<const TraceField> fields);

    Event<const TraceEntry&> EventRecord;

    // Whether an EveryFrameWrites is open: the variables stored now are per-frame work.
    bool InEveryFrameWrites() const { return m_EveryFrameWrites > 0; }

private:
    friend class EveryFrameWrites;
    Runtime& m_Runtime;
    TraceEntry m_Scratch;
    int m_EveryFrameWrites = 0;
};

// Opened by a writer around the stores it makes every frame (a timer counting its variable down):
// while it lives, a changed variable is traced as EventVariableTick, which the timeline prints only
// with --all, instead of EventVariableChange. Stores anywhere else, the graphs such a writer starts
// among them, stay EventVariableChange. Costs nothing when no one traces.
class EveryFrameWrites
{
public:
    explicit EveryFrameWrites(Runtime& runtime);
    EveryFrameWrites(const EveryFrameWrites&) = delete;
    EveryFrameWrites& operator=(const EveryFrameWrites&) = delete;
    ~EveryFrameWrites()
    {
        if (m_Trace != nullptr)
            --m_Trace->m_EveryFrameWrites;
    }

private:
    Trace* m_Trace;
};

// The runtime's trace when someone listens to it, else null. Reporters test this before building
// their fields, so an untraced run pays one lookup and builds no strings:
//   if (Trace* trace = Tracing(runtime)) trace->Record(&object, TraceEvents::Arrive);
Trace* Tracing(Runtime& runtime);
// Whether the fields are all listed for the event, in its order (an event with action fields: its
// own listed fields first, all of them; the action's are checked where it is traced, TraceTimeline).
bool FitsTraceTable(const TraceEventInfo& event, std::span<const TraceField> fields);
// The name of an object for a trace field ("" when none).
inline std::string TraceName(const SceneObject* object) { return object != nullptr ? object->GetName() : std::string(); }

} // namespace vigil
