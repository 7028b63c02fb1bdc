#pragma once
// Makes the device and online services readable from level files: the version checker, the
// connectivity, microphone and device nodes.
namespace vigil
{
class TypeRegistry;
}

namespace vigil::game
{

void RegisterServiceTypes(TypeRegistry& registry);

} // namespace vigil::game
