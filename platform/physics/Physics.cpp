/*
 * Keeps the installed backend in a runtime service, so each runtime has its own choice.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"

namespace vigil
{

namespace
{
struct InstalledPhysicsBackend
{
    PhysicsQuery* backend = nullptr;
};
} // namespace

PhysicsQuery& Physics::Of(Runtime& runtime)
{
    // After SetBackend(runtime, nullptr) the service still exists with a null pointer, hence both
    // tests.
    if (const auto* installed = runtime.GetServices().Find<InstalledPhysicsBackend>(); installed && installed->backend)
        return *installed->backend;
    return runtime.Service<PhysicsWorld>();
}

void Physics::SetBackend(Runtime& runtime, PhysicsQuery* backend)
{
    runtime.Service<InstalledPhysicsBackend>().backend = backend;
}

} // namespace vigil
