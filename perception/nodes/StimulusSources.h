#pragma once
// Value sources that read the stimuli around a perception: the din, the light at an object and what
// the perception's hearing remembers. Each reading evaluates its settings anew; a missing perception,
// sensor or target gives the neutral value (0, the zero vector, the empty text) and logs nothing.
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scripting/Matches.h"

#include <string>

namespace vigil
{

// The global din of the runtime; 0 when the reading has no runtime.
class GetDecimalDinGlobal : public Cloneable<GetDecimalDinGlobal, ValueKind<double>>
{
public:
    VIGIL_NODE_INFO("Din Global", "Perception/Din Global", "The global ambient noise intensity")
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return "Global Din"; }

    static NumberSource Create() { return NumberSource::Make<GetDecimalDinGlobal>(); }
};

// The din at the perception: the global din or a louder local one around it.
class GetDecimalDinIntensityAt : public Cloneable<GetDecimalDinIntensityAt, ValueKind<double>>
{
public:
    ObjectSource m_Perception;

    GetDecimalDinIntensityAt();
    VIGIL_NODE_INFO("Din Intensity At", "Perception/Din Intensity At",
                    "The ambient noise intensity value for a specific Perception component")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Din"; }

    static NumberSource Create() { return NumberSource::Make<GetDecimalDinIntensityAt>(); }
};

// The light reaching the target; 0 without a target or when a light cannot be measured.
class GetDecimalLuminanceAt : public Cloneable<GetDecimalLuminanceAt, ValueKind<double>>
{
public:
    ObjectSource m_Target;

    GetDecimalLuminanceAt();
    VIGIL_NODE_INFO("Luminance At", "Perception/Luminance At", "The luminance value at a specific game object position")
    void Describe(FieldVisitor& v) override { v("m_Target", m_Target); }
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Target.ToString() + " Luminance"; }

    static NumberSource Create() { return NumberSource::Make<GetDecimalLuminanceAt>(); }
};

// The remembered (fading) intensity of a noise tag, heard or not; with any tag, the loudest of all.
class GetDecimalNoiseAt : public Cloneable<GetDecimalNoiseAt, ValueKind<double>>
{
public:
    ObjectSource m_Perception;
    TextMatch m_NoiseTag;

    GetDecimalNoiseAt();
    VIGIL_NODE_INFO("Noise At", "Perception/Noise At", "The noise value heard by a specific Perception component")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_NoiseTag", m_NoiseTag);
    }
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override;

    static NumberSource Create() { return NumberSource::Make<GetDecimalNoiseAt>(); }
};

// Where the tag's last noise came from; the zero vector for a tag never received.
class GetPositionLastNoise : public Cloneable<GetPositionLastNoise, ValueKind<Vec3>>
{
public:
    ObjectSource m_Perception;
    TextSource m_NoiseTag;

    GetPositionLastNoise();
    VIGIL_NODE_INFO("Last Noise Position", "Perception/Last Noise Position",
                    "Returns the position where a Perception heard last a Noise identified by a tag")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_NoiseTag", m_NoiseTag);
    }
    Vec3 Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Head " + m_NoiseTag.ToString(); }

    static PositionSource Create() { return PositionSource::Make<GetPositionLastNoise>(); }
};

// The tag of the last noise the perception heard (a noise below the din or outside its window does
// not count); empty before any.
class GetStringLastNoiseTag : public Cloneable<GetStringLastNoiseTag, ValueKind<std::string>>
{
public:
    ObjectSource m_Perception;

    GetStringLastNoiseTag();
    VIGIL_NODE_INFO("Last Noise Tag", "Perception/Last Noise Tag", "Returns the last Noise tag heard by a Perception")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    std::string Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Last Noise tag"; }

    static TextSource Create() { return TextSource::Make<GetStringLastNoiseTag>(); }
};

} // namespace vigil
