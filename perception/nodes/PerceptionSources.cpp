/*
 * Computes what the perception sources return. Awareness readings go through a tracker lookup,
 * evidence readings through a helper that finds the last noticed object, and the last seen
 * position through the sight sensor. Pointers are checked before they are dereferenced, and a null
 * turns into the neutral value of the return type. The Get methods store no result, so two
 * readings in a row may differ.
 */
#include "perception/nodes/PerceptionSources.h"

#include "perception/senses/Evidence.h"
#include "perception/senses/SensorSee.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

namespace
{
// Null means either no perception or no tracker for the target, and callers cannot tell which. The
// target is handed to GetTracker unchecked, so a null one gets that far.
const Tracker* TrackerOf(const ObjectSource& perception, const ObjectSource& target, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    if (p == nullptr)
        return nullptr;
    return p->GetTracker(target.Get(args));
}

// Returns the object and not its Evidence component. The object and position sources can use it
// directly, while the tag source has to fetch the component itself.
SceneObject* LastEvidenceOf(const ObjectSource& perception, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    return p != nullptr ? p->GetLastNoticedEvidence() : nullptr;
}
} // namespace

GetDecimalAwareness::GetDecimalAwareness() : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource()) {}

double GetDecimalAwareness::Get(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    // A result of 0 therefore stands both for a target without a tracker and for a tracked one
    // whose awareness is zero.
    return tracker != nullptr ? tracker->GetAwareness() : 0.0;
}

GetBoolAwarenessInStage::GetBoolAwarenessInStage() : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource()) {}

bool GetBoolAwarenessInStage::Get(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    // Without a tracker there is no stage to compare, so the answer is false whatever the mask
    // holds.
    return tracker != nullptr && MaskContains(m_Stage, tracker->GetStage());
}

GetBoolEvidenceIsTampered::GetBoolEvidenceIsTampered() : m_Evidence(GetSceneObjectEvidence::Create()) {}

bool GetBoolEvidenceIsTampered::Get(const ScriptArgs& args) const
{
    const Evidence* evidence = EvidenceOf(m_Evidence, args);
    return evidence != nullptr && evidence->IsTampered();
}

GetSceneObjectLastEvidence::GetSceneObjectLastEvidence() : m_Perception(GetSceneObjectPerception::Create()) {}

SceneObject* GetSceneObjectLastEvidence::Get(const ScriptArgs& args) const { return LastEvidenceOf(m_Perception, args); }

GetPositionLastEvidence::GetPositionLastEvidence() : m_Perception(GetSceneObjectPerception::Create()) {}

Vec3 GetPositionLastEvidence::Get(const ScriptArgs& args) const
{
    const SceneObject* evidence = LastEvidenceOf(m_Perception, args);
    // The zero vector is also a valid place, so a caller cannot tell missing evidence from
    // evidence lying at the world origin.
    return evidence != nullptr ? evidence->GetPosition() : Vec3::Zero();
}

GetStringLastEvidence::GetStringLastEvidence() : m_Perception(GetSceneObjectPerception::Create()) {}

std::string GetStringLastEvidence::Get(const ScriptArgs& args) const
{
    const SceneObject* object = LastEvidenceOf(m_Perception, args);
    // Fetched anew from the object, which may no longer carry the component; that case ends in the
    // empty text too.
    Evidence* evidence = object != nullptr ? object->GetComponent<Evidence>() : nullptr;
    return evidence != nullptr ? evidence->GetTag(args.GetTarget()) : std::string();
}

GetPositionLastSeen::GetPositionLastSeen() : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource()) {}

Vec3 GetPositionLastSeen::Get(const ScriptArgs& args) const
{
    // Both settings are read before anything is looked up, whatever is missing.
    const Perception* perception = PerceptionOf(m_Perception, args);
    const SceneObject* target = m_Target.Get(args);
    const SensorSee* see = perception != nullptr ? perception->GetSensor<SensorSee>() : nullptr;
    return see != nullptr ? see->GetPositionLastSeen(target) : Vec3::Zero();
}

} // namespace vigil
