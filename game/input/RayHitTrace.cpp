/*
 * Turns one successful ray cast into a RayHit trace record, widening the coordinates to double and
 * copying the node name into a string. It returns before building any of this when the runtime has
 * no trace.
 */
#include "game/input/RayHitTrace.h"

#include "platform/runtime/Trace.h"

namespace vigil::game
{

void TraceRayHit(Runtime& runtime, const SceneObject* by, std::string_view node, Vec3 from, Vec3 to, const SceneObject* hit)
{
    Trace* trace = Tracing(runtime);
    if (trace == nullptr)
        return;
    const auto d = [](float v) { return static_cast<double>(v); };
    // The caller decides what counts as a hit; nothing is checked or cast again here.
    trace->Record(by, TraceEvents::RayHit,
                  {{TraceEvents::RayHit.node, std::string(node)},
                   {TraceEvents::RayHit.hit, TraceName(hit)},
                   {TraceEvents::RayHit.fromX, d(from.x)},
                   {TraceEvents::RayHit.fromY, d(from.y)},
                   {TraceEvents::RayHit.fromZ, d(from.z)},
                   {TraceEvents::RayHit.x, d(to.x)},
                   {TraceEvents::RayHit.y, d(to.y)},
                   {TraceEvents::RayHit.z, d(to.z)}});
}

} // namespace vigil::game
