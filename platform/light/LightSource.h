#pragma once
// A scene light. The headless engine renders nothing; lights exist so that game code can ask how
// much light reaches a point (see the perception's luminance) and so that pictures of a level can
// show them. The light shines while the component is active and enabled.
#include "platform/math/Rgba.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace vigil
{

enum class LightType : std::int32_t
{
    Spot,
    Directional,
    Point,
    Area,
    Disc,
};

// "Spot", "Directional", ...; "Unknown" for a value outside the enum.
const char* LightTypeName(LightType type);

class LightSource : public Component
{
public:
    bool Ticks() const override { return false; }
    LightType m_Type = LightType::Point;
    float m_Range = 10.0f;          // world units; spot and point lights only
    float m_SpotAngle = 30.0f;      // full cone angle in degrees
    float m_InnerSpotAngle = 21.80208f; // full angle of the unsoftened core, degrees
    float m_Intensity = 1.0f;
    Rgba m_Color = Rgba::White();

    void Describe(FieldVisitor& v) override
    {
        v("m_Type", m_Type);
        v("m_Range", m_Range);
        v("m_SpotAngle", m_SpotAngle);
        v("m_InnerSpotAngle", m_InnerSpotAngle);
        v("m_Intensity", m_Intensity);
        v("m_Color", m_Color);
    }
};

} // namespace vigil
