#include "platform/runtime/Trace.h"

#include "platform/runtime/Runtime.h"

namespace vigil
{

void Trace::Record(const SceneObject* object, std::string_view event, std::span<const TraceField> fields)
{
    if (!IsEnabled())
        return;
    RecordNamed(object != nullptr ? std::string_view(object->GetName()) : std::string_view(), event, fields);
}

void Trace::RecordNamed(std::string_view object, std::string_view event, std::span<const TraceField> fields)
{
    if (!IsEnabled())
        return;
    m_Scratch.time = m_Runtime.GetTime().GetTime();
    m_Scratch.frame = m_Runtime.GetTime().GetFrameCount();
    m_Scratch.object.assign(object);
    m_Scratch.event.assign(event);
    m_Scratch.fields.clear();
    for (const TraceField& f : fields)
        m_Scratch.fields.emplace_back(std::string(f.name), f.value);
    EventRecord.Raise(m_Scratch);
}

Trace* Tracing(Runtime& runtime)
{
    Trace* trace = runtime.GetServices().Find<Trace>();
    return trace != nullptr && trace->IsEnabled() ? trace : nullptr;
}

} // namespace vigil
