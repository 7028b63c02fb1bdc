#pragma once
// Makes the touch sticks, the look area, the tap trigger, the input and ray events and conditions,
// the free camera and the ray nodes readable from level files.
namespace vigil
{
class TypeRegistry;
}

namespace vigil::game
{

void RegisterInputTypes(TypeRegistry& registry);

} // namespace vigil::game
