#pragma once
// Registers every perception type a level file can name: the Perception component with its senses,
// the awareness enums, and the perception nodes, sources and save memories.
#include "platform/level/TypeRegistry.h"

namespace vigil
{

void RegisterPerceptionTypes(TypeRegistry& registry);

} // namespace vigil
