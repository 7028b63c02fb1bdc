#pragma once
// Registers every game type a level file can name: the game's scripting nodes and their enums.
#include "platform/level/TypeRegistry.h"

namespace vigil::game
{

void RegisterGameTypes(TypeRegistry& registry);

} // namespace vigil::game
