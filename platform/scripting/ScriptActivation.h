#pragma once
// Switching an object on or off from a script. The change is traced ("EventActiveChange"), so a run's
// timeline shows what the level's graphs revealed and hid; the engine's own toggles (pooled markers,
// HUD parts, loading) stay out of it.
#include "platform/scripting/ScriptArgs.h"

namespace vigil
{

// Sets the object's own active flag; a real change is recorded with the object's name.
void ScriptSetActive(const ScriptArgs& args, SceneObject& object, bool active);

} // namespace vigil
