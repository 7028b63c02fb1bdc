/*
 * Answers script readings of din, light and remembered noise. Each Get evaluates its node's
 * settings, then asks either a runtime service (HearManager for din, LuminanceManager for light)
 * or the hearing sensor that HearingOf finds on the perception. The nodes keep only their settings
 * and no results, so repeated readings follow the world as it changes.
 */
#include "perception/nodes/StimulusSources.h"

#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorHear.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

namespace
{
// Folds a missing perception and a missing hearing sensor into one null, so the three noise
// readings need a single check each.
const SensorHear* HearingOf(const ObjectSource& perception, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    return p != nullptr ? p->GetSensor<SensorHear>() : nullptr;
}
} // namespace

double GetDecimalDinGlobal::Get(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    return runtime != nullptr ? runtime->Service<HearManager>().GlobalDin() : 0.0;
}

GetDecimalDinIntensityAt::GetDecimalDinIntensityAt() : m_Perception(GetSceneObjectPerception::Create()) {}

double GetDecimalDinIntensityAt::Get(const ScriptArgs& args) const
{
    const Perception* perception = PerceptionOf(m_Perception, args);
    // The runtime is taken from the perception and not from the arguments, so this reading works
    // even where the arguments carry no runtime, unlike the global din above.
    return perception != nullptr ? perception->GetRuntime().Service<HearManager>().DinFor(perception) : 0.0;
}

GetDecimalLuminanceAt::GetDecimalLuminanceAt() : m_Target(PlayerSource()) {}

double GetDecimalLuminanceAt::Get(const ScriptArgs& args) const
{
    // The manager answers the ambient level for no object; a source without a target reads 0.
    SceneObject* target = m_Target.Get(args);
    // The target's own scene supplies the runtime. A null target gives a null runtime here, so the
    // one check below covers both cases.
    Runtime* runtime = target != nullptr ? target->GetScene().GetRuntime() : nullptr;
    if (runtime == nullptr)
        return 0.0;
    // A light that cannot be measured fails the reading (the manager logs it): read as no light.
    const LuminanceReading reading = runtime->Service<LuminanceManager>().LuminanceAt(target);
    return reading.Ok() ? reading.value : 0.0;
}

GetDecimalNoiseAt::GetDecimalNoiseAt() : m_Perception(GetSceneObjectPerception::Create()), m_NoiseTag("my-noise-tag") {}

double GetDecimalNoiseAt::Get(const ScriptArgs& args) const
{
    const SensorHear* hear = HearingOf(m_Perception, args);
    if (hear == nullptr)
        return 0.0;
    // With 0.2 remembered for one tag and 0.6 for another, any tag reads 0.6, while a match on the
    // first tag reads 0.2.
    return m_NoiseTag.m_Any ? hear->HighestIntensity() : hear->GetIntensity(m_NoiseTag.m_Text);
}

std::string GetDecimalNoiseAt::DisplayText() const
{
    if (m_NoiseTag.m_Any)
        return m_Perception.ToString() + " Noise";
    return m_Perception.ToString() + "[" + m_NoiseTag.ToString() + "] Noise";
}

GetPositionLastNoise::GetPositionLastNoise() : m_Perception(GetSceneObjectPerception::Create()), m_NoiseTag(IdText("my-noise-tag")) {}

Vec3 GetPositionLastNoise::Get(const ScriptArgs& args) const
{
    // Both settings are read before anything is looked up, whatever is missing.
    const SensorHear* hear = HearingOf(m_Perception, args);
    const std::string tag = m_NoiseTag.Get(args);
    // The zero vector also stands for a missing sensor or an unknown tag, so a caller cannot tell
    // those from a noise heard at the world origin.
    return hear != nullptr ? hear->GetPositionLastHeard(tag) : Vec3::Zero();
}

GetStringLastNoiseTag::GetStringLastNoiseTag() : m_Perception(GetSceneObjectPerception::Create()) {}

std::string GetStringLastNoiseTag::Get(const ScriptArgs& args) const
{
    const SensorHear* hear = HearingOf(m_Perception, args);
    // An empty result can mean no perception, no hearing sensor or no noise heard yet.
    return hear != nullptr ? hear->LastNoiseReceived().Tag() : std::string();
}

} // namespace vigil
