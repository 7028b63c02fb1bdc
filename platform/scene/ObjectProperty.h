#pragma once
// A scene object's settings read by name, as text, for tools and for graphs that show or compare
// them. A name is one of the object's own properties:
//   name, tag, layer, active (its own switch), activeInHierarchy, position, localPosition,
//   rotation, localRotation (Euler degrees), localScale, childCount, parent (its name, "" at a root)
// or a field its components list through Describe: "Actor.m_Speed" reads the first component of
// that class, "m_Speed" the first component in order that has such a field; further pieces go into
// a record field ("Body.m_Limits.m_Max"). Numbers print in their shortest form ("0.1", "3"), points
// as "(x, y, z)", colours as "(r, g, b, a)", references by the name of the object they point at.
// Fields of other types (enums, value sources, lists) have no text and read as missing.
#include "platform/scene/SceneObject.h"

#include <string>
#include <string_view>

namespace vigil
{

// False, leaving `out` as it was, when the object has no such property.
bool ReadObjectProperty(const SceneObject& object, std::string_view name, std::string& out);

} // namespace vigil
