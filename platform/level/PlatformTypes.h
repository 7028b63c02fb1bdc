#pragma once
// Registers every type of platform/ that a level file can name: components (variables, actors and
// markers, script triggers, colliders and bodies, lights, audio, cameras and the UI), the value
// sources and targets, instructions, conditions and events of the scripting framework, their enums
// and records, and the short forms of sources ("m_Radius": 2 for a constant, "m_Object": "@player",
// "m_Set": "@none"). Names are the C++ class names; template aliases go by their alias names
// ("GetDecimalLocalName").
#include "platform/level/TypeRegistry.h"

namespace vigil
{

void RegisterPlatformTypes(TypeRegistry& registry);

} // namespace vigil
