/*
 * Receives noises, keeps a fading memory of them per tag and decides which are heard. An offered
 * noise is first damped by the obstructions on its way, then merged into the memory and announced
 * as received; only if it passes the din and the intensity window is it stored as the last noise
 * and announced as heard. The frame update lowers the remembered intensities independently of new
 * noises.
 */
#include "perception/senses/SensorHear.h"

#include "perception/core/Perception.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Obstruction.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>

namespace vigil
{

SensorHear::SensorHear() = default;

SensorHear::SensorHear(const SensorHear& other) : TSensor(other), HearSettings(other) {}

const ScriptArgs& SensorHear::Args() const
{
    // Without a perception the settings are still evaluated, with empty arguments shared by all
    // hearing senses.
    static const ScriptArgs none;
    const Perception* perception = GetPerception();
    return perception != nullptr ? perception->Args() : none;
}

// The returned pointer leads into the vector, so it holds only until a new tag is added.
SensorHear::Noise* SensorHear::Find(std::string_view tag)
{
    for (auto& [name, noise] : m_Noises)
        if (name == tag)
            return &noise;
    return nullptr;
}

const SensorHear::Noise* SensorHear::Find(std::string_view tag) const { return const_cast<SensorHear*>(this)->Find(tag); }

float SensorHear::DecayTime() const { return static_cast<float>(m_DecayTime.Get(Args())); }

float SensorHear::HighestIntensity() const
{
    float highest = 0.0f;
    for (const auto& entry : m_Noises)
        highest = std::max(highest, entry.second.Intensity);
    return highest;
}

float SensorHear::GetIntensity(std::string_view noiseTag) const
{
    const Noise* noise = Find(noiseTag);
    return noise != nullptr ? noise->Intensity : 0.0f;
}

Vec3 SensorHear::GetPositionLastHeard(std::string_view noiseTag) const
{
    const Noise* noise = Find(noiseTag);
    return noise != nullptr ? noise->Position : Vec3();
}

float SensorHear::GetStimulusIntensity(const StimulusNoise& stimulus) const
{
    const Perception* perception = GetPerception();
    if (!m_UseObstruction.m_Enabled || perception == nullptr)
        return stimulus.Intensity();
    // The damping sum has no cap: a noise of 0.9 behind obstructions of 0.6 and 0.5 arrives at
    // -0.2.
    return stimulus.Intensity() -
           Obstruction::GetNoiseDamp(stimulus.Position(), &perception->GetObject(), m_UseObstruction.MaskOr());
}

bool SensorHear::CanHearStimulusIntensity(float intensity) const
{
    const Perception* perception = GetPerception();
    if (perception != nullptr)
    {
        const float din = perception->GetRuntime().Service<HearManager>().DinFor(perception);
        if (intensity < din)
            return false;
    }
    // Both ends of the window are included. With the default 0 to 1, an intensity of -0.2 is too
    // weak to be heard and 1.2 is too strong.
    const auto min = static_cast<float>(m_MinIntensity.Get(Args()));
    const auto max = static_cast<float>(m_MaxIntensity.Get(Args()));
    return min <= intensity && intensity <= max;
}

void SensorHear::OnReceiveNoise(const StimulusNoise& stimulus)
{
    if (&stimulus == &m_LastNoiseReceived)
    {
        // Offered its own last noise again: work on a copy, since hearing it overwrites the record.
        const StimulusNoise copy = stimulus;
        OnReceiveNoise(copy);
        return;
    }
    const float intensity = GetStimulusIntensity(stimulus);
    Noise* noise = Find(stimulus.Tag());
    if (noise == nullptr)
        noise = &m_Noises.emplace_back(stimulus.Tag(), Noise{}).second;
    noise->Position = stimulus.Position();
    // The position follows every noise, the intensity only stronger ones: with 0.8 remembered, a
    // noise of 0.3 moves the position and leaves 0.8. A new entry starts at 0, so a negative
    // intensity is remembered as 0.
    noise->Intensity = std::max(noise->Intensity, intensity);

    Perception* perception = GetPerception();
    Trace* trace = perception != nullptr ? Tracing(perception->GetRuntime()) : nullptr;
    if (trace != nullptr)
        trace->Record(&perception->GetObject(), TraceEvents::ReceiveNoise,
                      {{TraceEvents::ReceiveNoise.tag, stimulus.Tag()},
                       {TraceEvents::ReceiveNoise.intensity, static_cast<double>(intensity)}});
    const std::string& tag = stimulus.Tag();
    // The memory entry is not touched from here on: a listener may offer another noise, and a new
    // tag can move the vector's entries.
    EventReceiveNoise.Raise(tag, intensity);

    if (!CanHearStimulusIntensity(intensity))
        return;
    // Stored before the event so that its listeners can read this noise through LastNoiseReceived.
    // The record keeps the intensity as emitted, not the damped one.
    m_LastNoiseReceived = stimulus;
    if (perception != nullptr && (trace = Tracing(perception->GetRuntime())) != nullptr)
        trace->Record(&perception->GetObject(), TraceEvents::HearNoise,
                      {{TraceEvents::HearNoise.tag, tag},
                       {TraceEvents::HearNoise.intensity, static_cast<double>(intensity)}});
    EventHearNoise.Raise(tag);
}

void SensorHear::OnUpdate()
{
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    // The fade is linear: with a decay time of 2 and a frame of 0.02 seconds, each tag loses 0.01,
    // so 0.8 is gone after 1.6 seconds. A decay time of 0 makes the step infinite once time
    // passes, which clears every intensity in that frame.
    const float step = perception->DeltaTime() / DecayTime();
    // No time passed (0 / 0) or a negative decay setting: nothing fades this frame.
    if (!(step > 0.0f))
        return;
    // Intensities stop at 0, but the entries stay, so the last position of a faded tag can still
    // be read.
    for (auto& entry : m_Noises)
        entry.second.Intensity = std::max(entry.second.Intensity - step, 0.0f);
}

} // namespace vigil
