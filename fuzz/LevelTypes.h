#pragma once
// The registry of every type a level file may name, made once for the fuzz targets that load levels.
#include "game/GameTypes.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

namespace vigil::fuzz
{

inline const TypeRegistry& LevelTypes()
{
    // Never destroyed: libFuzzer may exit from any thread at any moment.
    static const TypeRegistry* registry = [] {
        auto* r = new TypeRegistry();
        RegisterPlatformTypes(*r);
        RegisterPerceptionTypes(*r);
        game::RegisterGameTypes(*r);
        return r;
    }();
    return *registry;
}

} // namespace vigil::fuzz
