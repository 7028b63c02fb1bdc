/*
 * Maps light types to string literals, which callers must not free; values matching no case reach
 * the last return.
 */
#include "platform/light/LightSource.h"

namespace vigil
{

const char* LightTypeName(LightType type)
{
    switch (type)
    {
    case LightType::Spot: return "Spot";
    case LightType::Directional: return "Directional";
    case LightType::Point: return "Point";
    case LightType::Area: return "Area";
    case LightType::Disc: return "Disc";
    }
    return "Unknown";
}

} // namespace vigil
