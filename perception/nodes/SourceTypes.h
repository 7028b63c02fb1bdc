#pragma once
// Registers the perception value sources (references to perceptions and evidence, awareness, din,
// luminance, noise, scent and evidence readings) and the evidence save memory for level files.
#include "platform/level/TypeRegistry.h"

namespace vigil
{

void RegisterPerceptionSources(TypeRegistry& registry);

} // namespace vigil
