/*
 * Throws the ScriptError with its title empty, for a sequence to fill in.
 */
#include "platform/scripting/ScriptError.h"

namespace vigil
{

void FailInstruction(std::string message) { throw ScriptError(std::move(message)); }

} // namespace vigil
