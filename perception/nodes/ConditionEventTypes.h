#pragma once
// Registers the perception conditions and events a level file can name, with the enums they carry.
#include "platform/level/TypeRegistry.h"

namespace vigil
{

void RegisterPerceptionConditionsAndEvents(TypeRegistry& registry);

} // namespace vigil
