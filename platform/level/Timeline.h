#pragma once
// The level's timeline while it plays: timed actions that stand for a player and a device. An entry
// runs at the first frame whose unscaled time (seconds since play began, which a paused game does
// not stop) reaches its time, after the components' frame tick; entries of equal time run in the
// order they were added. A runtime service, filled by the level loader.
#include "platform/level/TimelineActions.h"
#include "platform/runtime/TraceEvents.h"
#include "platform/scene/Event.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;
class SceneObject;
struct TraceField;

class Timeline
{
public:
    explicit Timeline(Runtime& runtime);
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    ~Timeline();

    void Add(double t, std::unique_ptr<TimelineAction> action);
    // Entries still to run.
    std::size_t Pending() const { return m_Entries.size() - m_Next; }

private:
    struct Entry
    {
        double t;
        std::unique_ptr<TimelineAction> action;
    };
    void RunDue();

    Runtime& m_Runtime;
    EventConnection m_Frame;
    std::vector<Entry> m_Entries; // by time, then as added
    std::size_t m_Next = 0;       // the first entry not run yet
};

// Records an entry that ran: event TraceEvents::Timeline of `object` (the one it acts on, null for
// none) with the action's name, its time and `fields`, which the action's entry must list.
void TraceTimeline(Runtime& runtime, const SceneObject* object, const TraceActionInfo& action, double t,
                   std::initializer_list<TraceField> fields);

} // namespace vigil
