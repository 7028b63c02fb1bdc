/*
 * Answers yes-or-no questions about a perception, a piece of evidence or the light on an object.
 * Each Check resolves its sources to a component, tracker or sensor, then compares a value or asks
 * the sensor. Whatever cannot be resolved makes the condition false, so false does not by itself
 * mean that the comparison failed. The constructors supply defaults, mostly an empty perception
 * reference and the player as target.
 */
#include "perception/nodes/PerceptionConditions.h"

#include "perception/core/Tracker.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/StimulusScent.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

namespace
{
// The tracker of the target on the perception a source names; both sources are read first.
const Tracker* TrackerOf(const ObjectSource& perception, const ObjectSource& target, const ScriptArgs& args)
{
    Perception* p = PerceptionOf(perception, args);
    SceneObject* t = target.Get(args);
    // GetTracker is asked only when both objects exist. The result is for immediate use within a
    // Check and is not kept.
    return p != nullptr && t != nullptr ? p->GetTracker(t) : nullptr;
}

// Null covers both a missing perception and a perception without a sensor of type S, so callers
// need a single test.
template <typename S>
S* SensorOf(const ObjectSource& perception, const ScriptArgs& args)
{
    Perception* p = PerceptionOf(perception, args);
    return p != nullptr ? p->GetSensor<S>() : nullptr;
}
} // namespace

ConditionPerceptionAwareness::ConditionPerceptionAwareness()
    : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource())
{
}

std::string ConditionPerceptionAwareness::Summary() const
{
    return m_Perception.ToString() + "[" + m_Target.ToString() + "] Awareness " + m_Value.ToString();
}

bool ConditionPerceptionAwareness::Check(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    // No tracker is not the same as a level of 0: the result is then false even for a comparison
    // that 0 would satisfy.
    return tracker != nullptr && m_Value.Match(tracker->GetAwareness(), args);
}

ConditionPerceptionAwareStage::ConditionPerceptionAwareStage()
    : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource())
{
}

std::string ConditionPerceptionAwareStage::Summary() const
{
    return m_Perception.ToString() + "[" + m_Target.ToString() + "] is " + AwareMaskNames(m_Stage);
}

bool ConditionPerceptionAwareStage::Check(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    // m_Stage is a mask and may name several stages; the tracker's one current stage has to be
    // among them.
    return tracker != nullptr && MaskContains(m_Stage, tracker->GetStage());
}

ConditionPerceptionIsEvidenceTampered::ConditionPerceptionIsEvidenceTampered()
    : m_Evidence(GetSceneObjectEvidence::Create())
{
}

bool ConditionPerceptionIsEvidenceTampered::Check(const ScriptArgs& args) const
{
    const Evidence* evidence = EvidenceOf(m_Evidence, args);
    // False means either untampered or no evidence found, so a negated condition also holds when
    // the reference is empty.
    return evidence != nullptr && evidence->IsTampered();
}

// Unless changed, the question is about a noise at the player's position with radius 10 and
// intensity 1.
ConditionCanHearNoise::ConditionCanHearNoise()
    : m_Perception(GetSceneObjectPerception::Create()), m_Position(PositionOf(PlayerSource())),
      m_Radius(ConstantNumber(10.0)), m_Intensity(ConstantNumber(1.0))
{
}

bool ConditionCanHearNoise::Check(const ScriptArgs& args) const
{
    const SensorHear* hear = SensorOf<SensorHear>(m_Perception, args);
    // Leaving here means that none of the three sources below is evaluated for a perception
    // without hearing.
    if (hear == nullptr)
        return false;
    // Read in this order: sources may draw random numbers.
    const Vec3 position = m_Position.Get(args);
    const float radius = static_cast<float>(m_Radius.Get(args));
    const float intensity = static_cast<float>(m_Intensity.Get(args));
    // The noise is a temporary made for this question, and the sensor is reached through a const
    // pointer.
    return hear->CanHear(StimulusNoise({}, position, radius, intensity));
}

ConditionHearsNoiseTag::ConditionHearsNoiseTag()
    : m_Perception(GetSceneObjectPerception::Create()), m_NoiseTag(IdText("my-noise-tag"))
{
}

std::string ConditionHearsNoiseTag::Summary() const
{
    return m_Perception.ToString() + "[" + m_NoiseTag.ToString() + "] Noise " + m_Value.ToString();
}

bool ConditionHearsNoiseTag::Check(const ScriptArgs& args) const
{
    const SensorHear* hear = SensorOf<SensorHear>(m_Perception, args);
    // The tag is read before Match evaluates the comparison, and neither happens without a sensor.
    return hear != nullptr && m_Value.Match(hear->GetIntensity(m_NoiseTag.Get(args)), args);
}

ConditionPerceptionCanSee::ConditionPerceptionCanSee()
    : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource())
{
}

bool ConditionPerceptionCanSee::Check(const ScriptArgs& args) const
{
    // SensorOf is not used here because both sources are to be read before either is checked, as
    // in TrackerOf; with it, a missing sensor would show before the target had been read.
    Perception* perception = PerceptionOf(m_Perception, args);
    SceneObject* target = m_Target.Get(args);
    if (perception == nullptr || target == nullptr)
        return false;
    const SensorSee* see = perception->GetSensor<SensorSee>();
    return see != nullptr && see->CanSee(target);
}

ConditionPerceptionLuminance::ConditionPerceptionLuminance() : m_Target(PlayerSource()) {}

bool ConditionPerceptionLuminance::Check(const ScriptArgs& args) const
{
    SceneObject* target = m_Target.Get(args);
    if (target == nullptr)
        return false;
    // The runtime of the call comes first; without one, the runtime of the target's scene serves,
    // so the check also works with arguments that carry none. If neither exists the condition is
    // false.
    Runtime* runtime = args.GetRuntime() != nullptr ? args.GetRuntime() : target->GetScene().GetRuntime();
    if (runtime == nullptr)
        return false;
    const LuminanceReading reading = runtime->Service<LuminanceManager>().LuminanceAt(target);
    // A reading that is not Ok is never compared, so its value cannot satisfy the condition by
    // chance.
    return reading.Ok() && m_Value.Match(reading.value, args);
}

ConditionCanSmellScent::ConditionCanSmellScent()
    : m_Perception(GetSceneObjectPerception::Create()), m_Position(PositionOf(PlayerSource())),
      m_Radius(ConstantNumber(10.0)), m_Intensity(ConstantNumber(1.0))
{
}

bool ConditionCanSmellScent::Check(const ScriptArgs& args) const
{
    const SensorSmell* smell = SensorOf<SensorSmell>(m_Perception, args);
    if (smell == nullptr)
        return false;
    // Separate statements fix the order position, radius, intensity. As constructor arguments in
    // parentheses they could be evaluated in any order, and sources that draw random numbers would
    // then give different results.
    const Vec3 position = m_Position.Get(args);
    const float radius = static_cast<float>(m_Radius.Get(args));
    const float intensity = static_cast<float>(m_Intensity.Get(args));
    // As with the noise check, the scent is a temporary that ends with this statement.
    return smell->CanSmell(StimulusScent({}, position, radius, intensity));
}

ConditionSmellsScentTag::ConditionSmellsScentTag()
    : m_Perception(GetSceneObjectPerception::Create()), m_ScentTag(IdText("my-scent-tag"))
{
}

std::string ConditionSmellsScentTag::Summary() const
{
    return m_Perception.ToString() + "[" + m_ScentTag.ToString() + "] Scent " + m_Value.ToString();
}

bool ConditionSmellsScentTag::Check(const ScriptArgs& args) const
{
    const SensorSmell* smell = SensorOf<SensorSmell>(m_Perception, args);
    // The intensity compared is the one the sensor reports for this tag; without a sensor the
    // result is false, not a comparison with 0.
    return smell != nullptr && m_Value.Match(smell->GetIntensity(m_ScentTag.Get(args)), args);
}

} // namespace vigil
