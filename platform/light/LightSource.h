#pragma once
// A scene light. The headless engine renders nothing; lights exist so that game code can ask how
// much light reaches a point (see the perception's luminance) and so that pictures of a level can
// show them. The light shines while the component is active and enabled.
//
// The settings that decide where a light reaches (its type, range and angles) change through
// setters that raise EventChange, as does enabling or disabling the light, so that whoever indexes
// lights by their reach can refresh that light at once. Intensity and colour are read at the moment
// of use and are plain fields.
#include "platform/math/Rgba.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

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

    float m_Intensity = 1.0f;
    Rgba m_Color = Rgba::White();

    // Raised after a reach setting changed to another value, and when the light is enabled or
    // disabled.
    Event<LightSource&> EventChange;

    LightType Type() const { return m_Type; }
    float Range() const { return m_Range; }                   // world units; spot and point lights only
    float SpotAngle() const { return m_SpotAngle; }           // full cone angle in degrees
    float InnerSpotAngle() const { return m_InnerSpotAngle; } // full angle of the unsoftened core, degrees
    void SetType(LightType type) { Change(m_Type, type); }
    void SetRange(float range) { Change(m_Range, range); }
    void SetSpotAngle(float degrees) { Change(m_SpotAngle, degrees); }
    void SetInnerSpotAngle(float degrees) { Change(m_InnerSpotAngle, degrees); }

    void Describe(FieldVisitor& v) override
    {
        v("m_Type", m_Type);
        v("m_Range", m_Range);
        v("m_SpotAngle", m_SpotAngle);
        v("m_InnerSpotAngle", m_InnerSpotAngle);
        v("m_Intensity", m_Intensity);
        v("m_Color", m_Color);
    }

protected:
    void OnEnable() override { EventChange(*this); }
    void OnDisable() override { EventChange(*this); }

private:
    template <typename T> void Change(T& field, T value)
    {
        if (field == value) // the same value again is no change
            return;
        field = value;
        EventChange(*this);
    }

    LightType m_Type = LightType::Point;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_InnerSpotAngle = 21.80208f;
};

} // namespace vigil
