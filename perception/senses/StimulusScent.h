#pragma once
// A scent to be tested at one moment: a tag, where it is, how far it reaches and how strong it is.
// Tampered evidence and the "can smell" condition build one and ask a smell sensor whether it can
// smell it. Read-only once made; copied whenever it is passed or stored.
#include "perception/senses/Stimulus.h"

#include <string>
#include <utility>

namespace vigil
{

class StimulusScent final : public IStimulus
{
public:
    StimulusScent(std::string tag, Vec3 position, float radius, float intensity)
        : m_Tag(std::move(tag)), m_Position(position), m_Radius(radius), m_Intensity(intensity)
    {
    }
    StimulusScent(const StimulusScent&) = default;
    StimulusScent& operator=(const StimulusScent&) = default;

    const std::string& Tag() const override { return m_Tag; }
    Vec3 Position() const override { return m_Position; }
    float Radius() const override { return m_Radius; }         // world units
    float Intensity() const override { return m_Intensity; }   // 0 to 1, not clamped

private:
    std::string m_Tag;
    Vec3 m_Position;
    float m_Radius = 0.0f;
    float m_Intensity = 0.0f;
};

} // namespace vigil
