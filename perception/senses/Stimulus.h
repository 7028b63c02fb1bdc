#pragma once
// Stimuli: momentary or lingering things that senses are offered (a noise, a scent). Each has a tag
// by which sensors remember it and scripts filter it, a world position, a reach and an intensity on
// the 0 to 1 scale of perception values (not clamped).
#include "platform/math/Vec3.h"

#include <string>
#include <utility>

namespace vigil
{

class IStimulus
{
public:
    virtual const std::string& Tag() const = 0;
    virtual Vec3 Position() const = 0;
    virtual float Radius() const = 0;
    virtual float Intensity() const = 0;

protected:
    IStimulus() = default;
    IStimulus(const IStimulus&) = default;
    IStimulus& operator=(const IStimulus&) = default;
    ~IStimulus() = default;
};

// A noise that happened at one instant. Copied whenever it is passed or stored; only the intensity
// changes after construction. The empty record (no tag, radius and intensity 0) means "nothing yet".
class StimulusNoise final : public IStimulus
{
public:
    StimulusNoise() = default;
    StimulusNoise(std::string tag, Vec3 position, float radius, float intensity)
        : m_Tag(std::move(tag)), m_Position(position), m_Radius(radius), m_Intensity(intensity)
    {
    }

    const std::string& Tag() const override { return m_Tag; }
    Vec3 Position() const override { return m_Position; }
    float Radius() const override { return m_Radius; }
    float Intensity() const override { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    // Not clamped: a damped noise may end below 0.
    void DecreaseIntensity(float amount) { m_Intensity -= amount; }

private:
    std::string m_Tag;
    Vec3 m_Position;
    float m_Radius = 0.0f;
    float m_Intensity = 0.0f;
};

} // namespace vigil
