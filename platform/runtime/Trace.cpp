/*
 * Fills one reused entry from a reporter's call, stamps it with the runtime's clock and frame
 * count, and raises it to the listeners.
 */
#include "platform/runtime/Trace.h"

#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cassert>

namespace vigil
{

void Trace::Record(const SceneObject* object, const TraceEventInfo& event, std::span<const TraceField> fields)
{
    // Checked before the listener test, so a debug build catches an unlisted field even when
    // nobody traces.
    assert(FitsTraceTable(event, fields) && "a trace field its event in TraceEvents.h does not list");
    if (!IsEnabled())
        return;
    m_Scratch.time = m_Runtime.GetTime().GetTime();
    m_Scratch.frame = m_Runtime.GetTime().GetFrameCount();
    if (object != nullptr)
        m_Scratch.object.assign(object->GetName());
    else
        m_Scratch.object.clear();
    m_Scratch.event.assign(event.event);
    m_Scratch.fields.clear();
    for (const TraceField& f : fields)
        m_Scratch.fields.emplace_back(std::string(f.name), f.value);
    // Listeners get a reference to the scratch entry, which the next Record overwrites; one that
    // keeps it must copy it.
    EventRecord.Raise(m_Scratch);
}

bool FitsTraceTable(const TraceEventInfo& event, std::span<const TraceField> fields)
{
    if (!event.actionFields)
        return InListedOrder(event.fields, fields, &TraceField::name);
    const std::size_t own = event.fields.size();
    // The size test must come first, as std::equal reads fields up to the listed count. For
    // Timeline, "do", "due", "quest" passes; "do" alone fails.
    return fields.size() >= own &&
           std::equal(event.fields.begin(), event.fields.end(), fields.begin(),
                      [](std::string_view listed, const TraceField& f) { return listed == f.name; });
}

EveryFrameWrites::EveryFrameWrites(Runtime& runtime) : m_Trace(Tracing(runtime))
{
    // A count, so scopes may nest.
    if (m_Trace != nullptr)
        ++m_Trace->m_EveryFrameWrites;
}

Trace* Tracing(Runtime& runtime)
{
    Trace* trace = runtime.GetServices().Find<Trace>();
    return trace != nullptr && trace->IsEnabled() ? trace : nullptr;
}

} // namespace vigil
