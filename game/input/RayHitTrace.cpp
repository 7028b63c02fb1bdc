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
    trace->Record(by, "RayHit",
                  {{"node", std::string(node)},
                   {"hit", TraceName(hit)},
                   {"fromX", d(from.x)},
                   {"fromY", d(from.y)},
                   {"fromZ", d(from.z)},
                   {"x", d(to.x)},
                   {"y", d(to.y)},
                   {"z", d(to.z)}});
}

} // namespace vigil::game
