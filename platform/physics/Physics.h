#pragma once
// Which PhysicsQuery a runtime's game code asks: a backend the game installed (its own engine's
// queries), else the runtime's Embree PhysicsWorld.
#include "platform/physics/PhysicsQuery.h"

namespace vigil
{

class Runtime;

class Physics final
{
public:
    Physics() = delete;

    static PhysicsQuery& Of(Runtime& runtime);
    // Not owned: the backend must outlive its use. nullptr goes back to the PhysicsWorld. Like every
    // runtime manager, the choice is dropped when play begins again (Runtime::BeginPlay).
    static void SetBackend(Runtime& runtime, PhysicsQuery* backend);
};

} // namespace vigil
