#pragma once
// The hearing sense. Noises are offered to it at their full intensity by whoever emits them (see
// EmitNoise); it subtracts what obstructions on the way take (when m_UseObstruction is on),
// remembers per tag the strongest recent intensity and the last position, fades the remembered
// intensities linearly every frame, and announces the noises it hears: those within the intensity
// window [m_MinIntensity, m_MaxIntensity] and not below the din at the listener.
//
// For each received noise, in order: the memory is updated, EventReceiveNoise(tag, damped intensity)
// is raised, and, when heard, LastNoiseReceived is set and EventHearNoise(tag) raised. Hearing
// changes no awareness by itself; graphs react to the events.
#include "perception/core/TSensor.h"
#include "platform/scripting/BuiltinSources.h"
#include "perception/senses/Stimulus.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/scene/Event.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vigil
{

// What the designer sets on the hearing sense; a copy of the sense copies all of it.
struct HearSettings
{
    LayerMaskOption m_UseObstruction;
    NumberSource m_MinIntensity = ConstantNumber(0.0);
    NumberSource m_MaxIntensity = ConstantNumber(1.0);
    NumberSource m_DecayTime = ConstantNumber(2.0); // seconds in which a remembered intensity of 1 fades to 0
};

class SensorHear : public TSensor, public HearSettings
{
public:
    // What is remembered of one tag.
    class Noise
    {
    public:
        float Intensity = 0.0f;
        Vec3 Position; // where the tag's last noise came from, heard or not
    };

    SensorHear();
    // A copy takes the settings, with an empty memory.
    SensorHear(const SensorHear& other);

    std::string Title() const override { return "Hear"; }
    std::string_view Category() const override { return "Hear"; }
    std::string_view Description() const override
    {
        return "Allows characters to use their hearing sense to detect changes in the scene";
    }
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<SensorHear>(*this); }
    void Describe(FieldVisitor& v) override
    {
        TSensor::Describe(v);
        v("m_UseObstruction", m_UseObstruction);
        v("m_MinIntensity", m_MinIntensity);
        v("m_MaxIntensity", m_MaxIntensity);
        v("m_DecayTime", m_DecayTime);
    }

    float DecayTime() const;
    // The largest remembered intensity over all tags; 0 when nothing is remembered.
    float HighestIntensity() const;
    // The remembered intensity of a tag; 0 for a tag never received.
    float GetIntensity(std::string_view noiseTag) const;
    // Where the tag's last noise was received from; the zero vector for a tag never received.
    Vec3 GetPositionLastHeard(std::string_view noiseTag) const;
    const StimulusNoise& LastNoiseReceived() const { return m_LastNoiseReceived; }
    const std::vector<std::pair<std::string, Noise>>& Noises() const { return m_Noises; }

    // The noise's intensity at this listener, after obstructions; may be negative.
    float GetStimulusIntensity(const StimulusNoise& stimulus) const;
    // Whether an intensity at this listener would be heard (an intensity equal to the din is).
    bool CanHearStimulusIntensity(float intensity) const;
    bool CanHear(const StimulusNoise& stimulus) const { return CanHearStimulusIntensity(GetStimulusIntensity(stimulus)); }
    // Offered a noise; works whether or not Active is set.
    void OnReceiveNoise(const StimulusNoise& stimulus);

    Event<const std::string&, float> EventReceiveNoise;
    Event<const std::string&> EventHearNoise;

protected:
    void OnUpdate() override;
    void OnPhysicsStep() override {}
    // Hearing works when noises arrive and fades in the frame tick: the physics step has no run.
    Plan PlanStep() override { return Plan::Idle; }

private:
    const ScriptArgs& Args() const;
    Noise* Find(std::string_view tag);
    const Noise* Find(std::string_view tag) const;

    std::vector<std::pair<std::string, Noise>> m_Noises; // one per tag, in order of first reception; never removed
    StimulusNoise m_LastNoiseReceived;
};

} // namespace vigil
